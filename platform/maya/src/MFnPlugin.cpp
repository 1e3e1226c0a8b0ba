/*
 * Lets a plug-in describe itself and add node types, commands, renderers and file translators to
 * the host. Descriptive strings live in the PluginData behind the attached object, while a
 * PluginRec lists the names this plug-in has registered. A registration checks its arguments and
 * that the name is free, fills the host's table, and then adds the name to that list.
 * Deregistration looks in the list first, so a plug-in can remove only what it registered itself.
 * The host's tables and the two records must therefore change together.
 */
#include <maya/MFnPlugin.h>

#include <algorithm>
#include <cstdio>

#include <maya/MPxFileTranslator.h>
#include <maya/MPxRenderer.h>
#include <maya/MSyntax.h>

#include "internal/Graph.h"
#include "internal/Plugins.h"
#include "mel/Interpreter.h"

using namespace mayahost::detail;

const MString MFnPlugin::kDefaultDataLocation;

namespace {

// The returned pointer is borrowed from the object. The apiType check must come before the cast,
// because static_cast does no checking of its own.
PluginData* dataOf(const MObject& o) {
  if (!o.data() || o.apiType() != MFn::kPlugin) return nullptr;
  return static_cast<PluginData*>(o.data().get());
}

// Used where the arguments are well formed but the host cannot accept them: it logs a message and
// gives kFailure. Malformed arguments return kInvalidParameter without logging.
MStatus refuse(const std::string& msg) {
  host().append(mayahost::LogKind::Error, msg);
  return MS::kFailure;
}

}  // namespace

// A null vendor or version keeps the value already in the data. The unnamed fourth argument is
// ignored, and the status reports only whether the object could be attached.
MFnPlugin::MFnPlugin(MObject& object, const char* vendor, const char* version, const char*, MStatus* status) {
  MStatus s = setObject(object);
  if (PluginData* d = dataOf(obj_)) {
    if (vendor) d->vendor = vendor;
    if (version) d->version = version;
  }
  if (status) *status = s;
}

bool MFnPlugin::compatible(const MObject& object) const { return object.apiType() == MFn::kPlugin; }

MString MFnPlugin::vendor(MStatus* status) const {
  PluginData* d = dataOf(obj_);
  if (status) *status = d ? MS::kSuccess : MS::kInvalidParameter;
  return d ? MString(d->vendor) : MString();
}

MString MFnPlugin::version(MStatus* status) const {
  PluginData* d = dataOf(obj_);
  if (status) *status = d ? MS::kSuccess : MS::kInvalidParameter;
  return d ? MString(d->version) : MString();
}

MString MFnPlugin::apiVersion(MStatus* status) const {
  PluginData* d = dataOf(obj_);
  if (status) *status = d ? MS::kSuccess : MS::kInvalidParameter;
  return d ? MString(d->apiVersion) : MString();
}

MString MFnPlugin::name(MStatus* status) const {
  PluginData* d = dataOf(obj_);
  if (status) *status = d ? MS::kSuccess : MS::kInvalidParameter;
  return d ? MString(d->name) : MString();
}

// Gives the directory part of the stored path, cut at the last slash: "a/b/c.so" becomes "a/b",
// and a bare "c.so" becomes ".".
MString MFnPlugin::loadPath(MStatus* status) const {
  PluginData* d = dataOf(obj_);
  if (status) *status = d ? MS::kSuccess : MS::kInvalidParameter;
  if (!d) return MString();
  std::string p = d->path;
  size_t slash = p.rfind('/');
  return MString(slash == std::string::npos ? std::string(".") : p.substr(0, slash));
}

MStatus MFnPlugin::setName(const MString& newName, bool) {
  PluginData* d = dataOf(obj_);
  if (!d || newName.isEmpty()) return MS::kInvalidParameter;
  d->name = newName.str();
  // The name is held in both records. Registrations stamp the PluginRec's copy on their entries as
  // the owner, so it has to follow the change.
  if (PluginRec* r = pluginOf(obj_)) r->name = d->name;
  return MS::kSuccess;
}

MStatus MFnPlugin::setVersion(const MString& newVersion) {
  PluginData* d = dataOf(obj_);
  if (!d) return MS::kInvalidParameter;
  d->version = newVersion.str();
  return MS::kSuccess;
}

// Adds a node type in three stages: check that name and id are both free, define the type beneath
// a built-in parent, then run the plug-in's initializer. The type joins the plug-in's list only if
// the last stage succeeds.
MStatus MFnPlugin::registerNode(const MString& typeName, const MTypeId& typeId, MCreatorFunction creatorFunction,
                                MInitializeFunction initFunction, MPxNode::Type type, const MString* classification) {
  Host& h = host();
  PluginRec* rec = pluginOf(obj_);
  if (!rec || !creatorFunction || typeName.isEmpty()) return MS::kInvalidParameter;
  const std::string name = typeName.str();
  if (findType(h, name)) return refuse("Cannot register node type \"" + name + "\": the name is in use.");
  if (TypePtr other = findTypeById(h, typeId)) {
    // "0x", eight hex digits and the terminator need 11 bytes, so 16 are enough.
    char id[16];
    std::snprintf(id, sizeof id, "0x%08x", typeId.id());
    return refuse("Cannot register node type \"" + name + "\": its id " + id + " is in use by \"" + other->name + "\".");
  }
  std::string parent = "node";
  MFn::Type apiType = MFn::kPluginDependNode;
  switch (type) {
    case MPxNode::kLocatorNode: parent = "locator"; apiType = MFn::kPluginLocatorNode; break;
    case MPxNode::kSurfaceShape: parent = "shape"; apiType = MFn::kPluginShape; break;
    case MPxNode::kTransformNode: parent = "transform"; apiType = MFn::kPluginTransformNode; break;
    case MPxNode::kObjectSet: parent = "objectSet"; apiType = MFn::kPluginObjectSet; break;
    // The two hardware shader kinds change only the API type and keep the plain "node" parent, as
    // do the kinds handled by default.
    case MPxNode::kHwShaderNode: apiType = MFn::kPluginHwShaderNode; break;
    case MPxNode::kHardwareShader: apiType = MFn::kPluginHardwareShader; break;
    default: break;
  }
  TypePtr parentType = findType(h, parent);
  // The DAG and shape flags are inherited from the parent type; if the parent is not found, both
  // are false.
  TypePtr t = defineType(h, name, apiType, parent, {}, parentType && parentType->isDag,
                         parentType && parentType->isShape);
  t->id = typeId;
  t->pxType = type;
  t->creator = creatorFunction;
  t->plugin = rec->name;
  if (classification) t->classification = classification->str();
  // The type's static attributes come from its initialize.
  NodeTypeData* saved = h.initializing;
  // The initializer receives no arguments, so the host keeps the type being built here while it
  // runs. The earlier value is saved rather than assumed null, so a registration nested inside
  // another initializer hands control back to the outer type.
  h.initializing = t.get();
  MStatus s;
  try {
    // A missing initializer counts as success.
    s = initFunction ? initFunction() : MStatus(MS::kSuccess);
  } catch (...) {
    s = MS::kFailure;
  }
  h.initializing = saved;
  if (!s) {
    // Takes the half-built type out again, so its name is free for another attempt.
    h.types.erase(name);
    return refuse("Failed to initialize node type \"" + name + "\".");
  }
  rec->nodeTypes.push_back(name);
  return MS::kSuccess;
}

MStatus MFnPlugin::deregisterNode(const MTypeId& typeId) {
  Host& h = host();
  PluginRec* rec = pluginOf(obj_);
  TypePtr t = findTypeById(h, typeId);
  if (!rec || !t) return MS::kInvalidParameter;
  // A type that exists but was registered elsewhere is not in this list, and the call is refused
  // with kInvalidParameter.
  auto it = std::find(rec->nodeTypes.begin(), rec->nodeTypes.end(), t->name);
  if (it == rec->nodeTypes.end()) return MS::kInvalidParameter;
  rec->nodeTypes.erase(it);
  removeNodeType(h, t->name);
  return MS::kSuccess;
}

MStatus MFnPlugin::registerCommand(const MString& commandName, MCreatorFunction creatorFunction,
                                   MCreateSyntaxFunction createSyntaxFunction) {
  Host& h = host();
  PluginRec* rec = pluginOf(obj_);
  if (!rec || !creatorFunction || commandName.isEmpty()) return MS::kInvalidParameter;
  const std::string name = commandName.str();
  // The name must be free in the plug-in command table and in the interpreter too, which may know
  // commands that no plug-in registered.
  if (h.commands.count(name) || h.interp->hasCommand(name))
    return refuse("Cannot register command \"" + name + "\": the name is in use.");
  CommandRec c;
  c.plugin = rec->name;
  c.creator = creatorFunction;
  c.syntax = createSyntaxFunction;
  h.commands[name] = c;
  // The interpreter's callable is built from the name alone, and the record with the creator is
  // already in h.commands by this point.
  h.interp->registerCommand(name, makePluginCommand(name));
  // The syntax function is called once here to give the interpreter its syntax; the pointer itself
  // also stays in the command record.
  if (createSyntaxFunction) h.interp->setCommandSyntax(name, commandSyntaxOf(createSyntaxFunction()));
  rec->commands.push_back(name);
  return MS::kSuccess;
}

MStatus MFnPlugin::deregisterCommand(const MString& commandName) {
  Host& h = host();
  PluginRec* rec = pluginOf(obj_);
  if (!rec) return MS::kInvalidParameter;
  auto it = std::find(rec->commands.begin(), rec->commands.end(), commandName.str());
  // Here kFailure means this plug-in has no such command, while kInvalidParameter above means
  // there is no plug-in record at all.
  if (it == rec->commands.end()) return MS::kFailure;
  rec->commands.erase(it);
  removeCommand(h, commandName.str());
  return MS::kSuccess;
}

MStatus MFnPlugin::registerRenderer(const MString& name, MCreatorFunction creatorFunction) {
  Host& h = host();
  PluginRec* rec = pluginOf(obj_);
  if (!rec || !creatorFunction || name.isEmpty()) return MS::kInvalidParameter;
  // This check has to precede the operator[] below, which would otherwise return the existing
  // entry and let it be overwritten.
  if (h.renderers.count(name.str())) return refuse("Cannot register renderer \"" + name.str() + "\": the name is in use.");
  RendererRec& r = h.renderers[name.str()];
  r.plugin = rec->name;
  r.creator = creatorFunction;
  rec->renderers.push_back(name.str());
  return MS::kSuccess;
}

MStatus MFnPlugin::deregisterRenderer(const MString& name) {
  Host& h = host();
  PluginRec* rec = pluginOf(obj_);
  if (!rec) return MS::kInvalidParameter;
  // Searching this plug-in's own list is the ownership test; a renderer belonging to another
  // plug-in gives kFailure and stays in the host table.
  auto it = std::find(rec->renderers.begin(), rec->renderers.end(), name.str());
  if (it == rec->renderers.end()) return MS::kFailure;
  rec->renderers.erase(it);
  h.renderers.erase(name.str());
  return MS::kSuccess;
}

// Works like registerRenderer with extra descriptive text. The two unnamed trailing arguments are
// ignored.
MStatus MFnPlugin::registerFileTranslator(const MString& translatorName, const char* pixmapName,
                                          MCreatorFunction creatorFunction, const char* optionsScriptName,
                                          const char* defaultOptionsString, bool, const MString&) {
  Host& h = host();
  PluginRec* rec = pluginOf(obj_);
  if (!rec || !creatorFunction || translatorName.isEmpty()) return MS::kInvalidParameter;
  if (h.translators.count(translatorName.str()))
    return refuse("Cannot register file translator \"" + translatorName.str() + "\": the name is in use.");
  TranslatorRec& t = h.translators[translatorName.str()];
  t.plugin = rec->name;
  t.creator = creatorFunction;
  // The three C strings are optional, and a null pointer is stored as empty text.
  t.pixmap = pixmapName ? pixmapName : "";
  t.optionsScript = optionsScriptName ? optionsScriptName : "";
  t.defaultOptions = defaultOptionsString ? defaultOptionsString : "";
  rec->translators.push_back(translatorName.str());
  return MS::kSuccess;
}

MStatus MFnPlugin::deregisterFileTranslator(const MString& translatorName) {
  Host& h = host();
  PluginRec* rec = pluginOf(obj_);
  if (!rec) return MS::kInvalidParameter;
  auto it = std::find(rec->translators.begin(), rec->translators.end(), translatorName.str());
  if (it == rec->translators.end()) return MS::kFailure;
  rec->translators.erase(it);
  h.translators.erase(translatorName.str());
  return MS::kSuccess;
}

MObject MFnPlugin::findPlugin(const MString& pluginName) {
  // The qualified name is required: inside this member, a plain findPlugin would resolve to the
  // member itself. An unknown plug-in gives a null object.
  PluginRec* r = mayahost::detail::findPlugin(host(), pluginName.str());
  return r ? r->object : MObject();
}

// Looks through all the host's node types, not just those from plug-ins, using the same lookup by
// which registerNode decides that a name is taken.
bool MFnPlugin::isNodeRegistered(const MString& typeName) { return findType(host(), typeName.str()) != nullptr; }
