// Built-in commands on scene files: file (new, open, import, reference,
// save, rename, export), requires, fileInfo, relationship and lockNode.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <maya/MFileObject.h>
#include <maya/MPxFileTranslator.h>
#include <maya/MSceneMessage.h>

#include "internal/Access.h"
#include "internal/Builtins.h"
#include "internal/Graph.h"
#include "internal/MaReader.h"
#include "internal/MaWriter.h"
#include "internal/Plugins.h"

namespace fs = std::filesystem;

namespace mayahost {
namespace detail {

namespace {

// Handles commands that act on the scene as a whole, whether typed by a user or met in a scene
// file. h.fileReader is set while a file is being read and changes the outcome: opening and
// clearing are refused, nested imports are counted, and a missing plug-in is reported once. Facts
// that must hold across nested files are kept on the root reader. The file command tests its flags
// in a fixed order and the first match decides, so moving a branch changes what a mixed command
// line does.
NodePtr nodeArg(Host& h, const std::string& text) {
  std::string error;
  NodePtr n = findNode(h, text, &error);
  if (!n) fail(error);
  return n;
}

// Either sign is enough: the type "mayaBinary" marks "a.ma" as binary, and the extension ".mb"
// does so whatever the type says.
bool isMayaBinary(const std::string& path, const std::string& type) {
  std::string ext = fs::path(path).extension().string();
  return type == "mayaBinary" || ext == ".mb";
}

// Called at the top of save and of the export branch, so a session without write permission stops
// before a callback fires or a translator is created.
void checkWrites(Host& h) {
  if (!h.fileWritesAllowed) fail("file: Writing files is turned off in this session.");
}

mel::Value save(Host& h, Args& a) {
  checkWrites(h);
  if (h.sceneName.empty()) fail("file: The scene has no name yet: give it one with file -rename.");
  if (isMayaBinary(h.sceneName, a.str("type")))
    fail("file: Only Maya ASCII files can be written here: " + h.sceneName);
  // The checks come before this event, so listeners hear of a save only when a write will be
  // tried. A failed write leaves through fail, and kAfterSave is then not fired.
  h.fireScene(MSceneMessage::kBeforeSave);
  std::string error;
  if (!writeMaFile(h, h.sceneName, &error)) fail("file: " + error);
  h.fireScene(MSceneMessage::kAfterSave);
  return mel::Value::fromString(h.sceneName);
}

// file -r: a reference, loaded now unless deferred (-dr 1) with no -rdi
// line that asks for it.
mel::Value reference(Host& h, Args& a, const std::vector<std::string>& names) {
  if (names.empty()) fail("file: No file given to reference.");
  std::string path = names[0];
  std::string ns = a.str("namespace");
  // Without -namespace the file name serves: "props/chair.ma" gives "chair", and the reference
  // node, unless named, becomes "chairRN" if fixName leaves the name as it is.
  if (ns.empty()) ns = fs::path(path).stem().string();
  ns = fixName(ns);
  std::string rfn = a.has("referenceNode") ? a.str("referenceNode") : ns + "RN";
  if (isMayaBinary(path, a.str("type"))) fail("file: Only Maya ASCII files can be referenced here: " + path);
  bool deferred = a.has("deferReference") && a.integer("deferReference") != 0;
  // A reference is left out only during a file read, with -deferReference non-zero and its node
  // not in the set that -referenceDepthInfo filled earlier. Outside a read the flag has no effect
  // and the file is loaded at once.
  if (deferred && h.fileReader && !h.fileReader->root().deferredReferences.count(rfn)) {
    ReferenceRec rec;
    rec.node = rfn;
    rec.ns = ns;
    rec.path = path;
    // The record is kept although nothing is loaded, so file -query -reference still lists the
    // file, by its given path because resolved is not set.
    h.references.push_back(rec);
    h.append(LogKind::Info, "Reference " + rfn + " (" + path + ") is left unloaded.");
    return mel::Value::fromString(path);
  }
  std::string error;
  if (!loadReference(h, path, ns, rfn, &error)) fail("file: " + error);
  return mel::Value::fromString(path);
}

mel::Value file(Host& h, Args& a) {
  auto names = a.positionalStrings();
  if (a.has("query")) {
    if (a.has("sceneName")) return mel::Value::fromString(h.sceneName);
    // The scene's own namespace: its file name without the extension
    // (nothing for an untitled scene).
    if (a.has("namespace") && names.empty())
      return strings(h.sceneName.empty() ? std::vector<std::string>{}
                                         : std::vector<std::string>{fs::path(h.sceneName).stem().string()});
    if (a.has("reference")) {
      std::vector<std::string> out;
      // The resolved path is preferred, with the path as written for references that have none.
      for (const auto& r : h.references) out.push_back(r.resolved.empty() ? r.path : r.resolved);
      return strings(out);
    }
    fail("file: Nothing to query.");
  }
  // A scene file that opened or cleared the scene would pull it from under
  // its own read (and could open itself without end).
  if (h.fileReader && (a.has("new") || a.has("open")))
    fail("file: A scene cannot be opened or cleared while a scene file is read.");
  if (a.has("new")) {
    newScene(h);
    return mel::Value::fromString("untitled");
  }
  if (a.has("referenceDepthInfo")) {
    // Written before the references: which of them the scene had loaded.
    if (h.fileReader && a.integer("referenceDepthInfo") >= 1 && a.has("referenceNode"))
      h.fileReader->root().deferredReferences.insert(a.str("referenceNode"));
    return mel::Value();
  }
  if (a.has("reference")) return reference(h, a, names);
  if (a.has("rename")) {
    h.sceneName = a.str("rename");
    // A rename alone writes nothing. Together with -save it goes on to the save below, which then
    // writes under the new name.
    if (!a.has("save")) return mel::Value::fromString(h.sceneName);
  }
  if (a.has("save")) return save(h, a);
  if (a.has("open")) {
    if (names.empty()) fail("file: No file given to open.");
    // Refused before openScene is called, so a binary file does not cost the user the current
    // scene.
    if (isMayaBinary(names[0], a.str("type"))) fail("file: Only Maya ASCII files can be read here: " + names[0]);
    std::string error;
    if (!openScene(h, names[0], &error)) fail(error);
    return mel::Value::fromString(names[0]);
  }
  if (a.has("import")) {
    if (names.empty()) fail("file: No file given to import.");
    if (isMayaBinary(names[0], a.str("type"))) fail("file: Only Maya ASCII files can be read here: " + names[0]);
    if (!fs::is_regular_file(names[0])) fail("File not found: " + names[0]);
    // The count sits on the root reader and so covers all nested files of one read together. An
    // import issued outside a read is not counted.
    if (h.fileReader && ++h.fileReader->root().referencesRead > kMaxReferencesPerRead)
      fail("file: Too many files read in one read at " + names[0]);
    h.fireScene(MSceneMessage::kBeforeImport);
    MaReadContext ctx;
    // Links this read to the one that issued it. Each nested import is one level deeper than its
    // parent, which is what ends a file that imports itself.
    ctx.parent = h.fileReader;
    if (ctx.parent) ctx.depth = ctx.parent->depth + 1;
    std::string error;
    // The depth is tested first, so an import that is too deep never starts reading and leaves
    // error empty. The failure message below uses that to tell the two cases apart.
    bool ok = ctx.depth <= kMaxReferenceDepth && readMaFile(h, names[0], ctx, &error);
    // Fired whether or not the read worked, so listeners that prepared something at kBeforeImport
    // get their matching call.
    h.fireScene(MSceneMessage::kAfterImport);
    if (!ok) fail(error.empty() ? "file: Imports nest too deep at " + names[0] : error);
    return mel::Value::fromString(names[0]);
  }
  if (a.has("exportSelected") || a.has("exportAll")) {
    checkWrites(h);
    if (names.empty()) fail("file: No file given to export to.");
    std::string type = a.str("type");
    // Only a full export in Maya ASCII uses the built-in writer. An export of the selection goes
    // to the registered translators, even with this type.
    if (type == "mayaAscii" && a.has("exportAll")) {
      std::string error;
      if (!writeMaFile(h, names[0], &error)) fail("file: " + error);
      return mel::Value::fromString(names[0]);
    }
    auto it = h.translators.find(type);
    if (type.empty() || it == h.translators.end()) fail("Invalid file type specified: " + type);
    // The translator is created on its first export and kept in the table for later ones. The
    // creator returns an untyped pointer, so the cast and the matching deleter are given here.
    if (!it->second.instance)
      it->second.instance = {static_cast<MPxFileTranslator*>(it->second.creator()), [](MPxFileTranslator* p) { delete p; }};
    MPxFileTranslator* t = it->second.instance.get();
    if (!t->haveWriteMethod()) fail("The file type " + type + " cannot be written.");
    MFileObject f;
    f.setRawFullName(MString(names[0]));
    MStatus s = t->writer(f, MString(a.str("options")),
                          a.has("exportSelected") ? MPxFileTranslator::kExportActiveAccessMode
                                                  : MPxFileTranslator::kExportAccessMode);
    if (!s) fail("Export of " + names[0] + " failed.");
    return mel::Value::fromString(names[0]);
  }
  fail("file: Nothing to do.");
}

// ---- requires --------------------------------------------------------------------------

mel::Value requiresCmd(Host& h, Args& a) {
  auto names = a.positionalStrings();
  if (names.empty()) fail("requires: A product or plug-in name is needed.");
  const std::string& name = names[0];
  // The host itself always counts as present; no version is compared.
  if (name == "maya") return mel::Value();
  if (findPlugin(h, name)) return mel::Value();
  // A plug-in by name from the plug-in path, as the host loads what a scene needs.
  bool plain = name.find('/') == std::string::npos && name.find("..") == std::string::npos;
  std::string error;
  // Only a bare name is searched for. A name with a slash or ".." goes straight to the warning, so
  // a scene can ask for a plug-in but not for a path.
  if (plain && !findPluginFile(h, name).empty() && loadPlugin(h, name, &error)) return mel::Value();
  // insert reports true only for a new name, so a read with many such lines warns once per
  // plug-in. Outside a read each call warns. Either way the command succeeds, and the rest of the
  // file goes on loading.
  bool first = !h.fileReader || h.fileReader->root().missingPlugins.insert(name).second;
  if (first)
    h.append(LogKind::Warning, "The scene requires the plug-in '" + name + "', which " +
                                   (error.empty() ? "is not found" : "did not load: " + error) +
                                   ". Its nodes load as unknown nodes.");
  return mel::Value();
}

// ---- fileInfo ----------------------------------------------------------------------------

mel::Value fileInfo(Host& h, Args& a) {
  auto names = a.positionalStrings();
  auto& info = h.fileInfo;
  if (a.has("remove")) {
    std::string key = a.str("remove");
    // Removing a key that is not there changes nothing and is no error.
    info.erase(std::remove_if(info.begin(), info.end(), [&](const auto& kv) { return kv.first == key; }), info.end());
    return mel::Value();
  }
  if (a.has("query")) {
    std::vector<std::string> out;
    for (const auto& [k, v] : info) {
      // With a key only its value is returned. Without one, keys and values alternate: a=1 and b=2
      // give "a", "1", "b", "2".
      if (!names.empty() && names[0] != k) continue;
      if (names.empty()) out.push_back(k);
      out.push_back(v);
    }
    return strings(out);
  }
  if (names.size() != 2) fail("fileInfo: A key and a value are needed.");
  // An existing key keeps its place and only its value changes, so keys stay unique and the order
  // is that of first use.
  for (auto& kv : info)
    if (kv.first == names[0]) {
      kv.second = names[1];
      return mel::Value();
    }
  info.emplace_back(names[0], names[1]);
  return mel::Value();
}

// ---- relationship ----------------------------------------------------------------------------

// relationship "link" lightLinker object light: one element of the light
// linker's link array joins the object (a set or shading group) and the light.
mel::Value relationship(Host& h, Args& a) {
  auto names = a.positionalStrings();
  if (names.size() != 4) fail("relationship: A relation, a node and two plugs are needed.");
  // Maps each relation to the linker's array attribute and to the names of its light and object
  // children. A new relation needs only a row here.
  static const struct {
    const char* relation;
    const char* array;
    const char* light;
    const char* object;
  } kinds[] = {{"link", "link", "light", "object"},
               {"shadowLink", "shadowLink", "shadowLight", "shadowObject"},
               {"ignore", "ignore", "lightIgnored", "objectIgnored"},
               {"shadowIgnore", "shadowIgnore", "shadowLightIgnored", "shadowObjectIgnored"}};
  const auto* kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return names[0] == k.relation; });
  if (kind == std::end(kinds)) fail("relationship: Unknown relation: " + names[0]);
  NodePtr linker = nodeArg(h, names[1]);
  std::string error;
  PlugRef object, light, array;
  // The third name is the object and the fourth the light. The second parse is skipped when the
  // first fails, so error describes the plug that was wrong.
  if (!parsePlug(h, names[2], object, &error) || !parsePlug(h, names[3], light, &error)) fail("relationship: " + error);
  if (!nodePlug(linker, kind->array, array)) fail("relationship: " + linker->name + " is not a light linker.");
  // A pair already joined is left as it is.
  int next = 0;
  for (int i : existingIndices(h, array)) {
    PlugRef el = elementPlug(array, i), l, o;
    nodePlug(linker, std::string(kind->array) + "[" + std::to_string(i) + "]." + kind->light, l);
    nodePlug(linker, std::string(kind->array) + "[" + std::to_string(i) + "]." + kind->object, o);
    const PlugRef* li = incoming(h, l);
    const PlugRef* oi = incoming(h, o);
    // Both sides must match in the same element. A light linked to another object, or the reverse,
    // does not count as the same pair.
    if (li && oi && *li == light && *oi == object) return mel::Value();
    // Keeps one past the highest index seen, so elements 0 and 3 lead to 4 and a gap is not
    // reused.
    next = std::max(next, i + 1);
  }
  PlugRef l, o;
  nodePlug(linker, std::string(kind->array) + "[" + std::to_string(next) + "]." + kind->light, l);
  nodePlug(linker, std::string(kind->array) + "[" + std::to_string(next) + "]." + kind->object, o);
  if (!connectPlugs(h, light, l, true, &error) || !connectPlugs(h, object, o, true, &error)) fail("relationship: " + error);
  return mel::Value();
}

// ---- lockNode ----------------------------------------------------------------------------------

mel::Value lockNode(Host& h, Args& a) {
  std::vector<NodePtr> nodes;
  auto names = a.positionalStrings();
  // The names are all resolved before a lock is touched, so one unknown name leaves the locks as
  // they were.
  for (const auto& n : names) nodes.push_back(nodeArg(h, n));
  if (names.empty())
    for (const auto& item : Access::items(h.selection))
      if (auto n = nodeOf(item.node)) nodes.push_back(n);
  if (a.has("query")) {
    std::vector<int> out;
    // One number per node, 1 for locked, in the order of the names or of the selection.
    for (const auto& n : nodes) out.push_back(n->locked ? 1 : 0);
    return mel::Value::fromIntArray(out);
  }
  // Without -lock the default is true, so a bare "lockNode x" locks x.
  bool lock = a.flagBool("lock", true);
  for (const auto& n : nodes) n->locked = lock;
  return mel::Value();
}

}  // namespace

// The number in each entry is how many values follow the flag. -reference, -open and -import take
// none, so their path arrives as a positional name, while -rename takes the new scene name itself.
void registerFileCommands(Host& h) {
  addBuiltin(h, "file",
             {{"new", "new", 0}, {"f", "force", 0}, {"o", "open", 0}, {"q", "query", 0}, {"sn", "sceneName", 0},
              {"rn", "rename", 1}, {"s", "save", 0}, {"es", "exportSelected", 0}, {"ea", "exportAll", 0},
              {"typ", "type", 1}, {"op", "options", 1}, {"pr", "preserveReferences", 0}, {"i", "import", 0},
              {"iv", "ignoreVersion", 0}, {"pmt", "prompt", 1}, {"r", "reference", 0},
              {"rdi", "referenceDepthInfo", 1}, {"ns", "namespace", 1}, {"rfn", "referenceNode", 1},
              {"dr", "deferReference", 1}, {"rpr", "renamingPrefix", 1}, {"gl", "groupLocator", 0},
              {"shd", "sharedNodes", 1}, {"mnc", "mergeNamespacesOnClash", 1}, {"lrd", "loadReferenceDepth", 1},
              {"lnr", "loadNoReferences", 0}, {"uc", "usingNamespaces", 0}},
             [&h](Args& a) { return file(h, a); });
  addBuiltin(h, "requires", {{"nodeType", "nodeType", 1}, {"dataType", "dataType", 1}, {"ss", "suppressed", 0}},
             [&h](Args& a) { return requiresCmd(h, a); });
  addBuiltin(h, "fileInfo", {{"q", "query", 0}, {"rm", "remove", 1}}, [&h](Args& a) { return fileInfo(h, a); });
  addBuiltin(h, "relationship", {{"b", "break", 0}}, [&h](Args& a) { return relationship(h, a); });
  addBuiltin(h, "lockNode", {{"l", "lock", 1}, {"lu", "lockUnpublished", 1}, {"q", "query", 0}, {"ic", "ignoreComponents", 0}},
             [&h](Args& a) { return lockNode(h, a); });
}

}  // namespace detail
}  // namespace mayahost
