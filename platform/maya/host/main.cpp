// mayahost: runs MEL commands and files in one host session, or renders a
// scene file in batch.
//
//   mayahost [-batch|-interactive] [-c "mel"]... [file.mel ...]
//   mayahost -render [-r renderer] [-rd folder] [-s start] [-e end] [-b step]
//            [-x width] [-y height] scene.ma
//
// Batch by default. Plug-ins are found in ../module/plug-ins beside this
// program and on MAYA_PLUG_IN_PATH. The Script Editor log goes to stdout as
// it is written; the exit code is 1 when a command failed, 2 on bad usage.
//
// The render mode is the host's batch render: it opens the scene (which
// loads the plug-ins it requires), applies the options to the render
// globals (-rd the images folder, -s -e -b the frame range, which turns
// animation on, -x -y the resolution) and runs the command render procedure
// of the renderer (-r, else the scene's current renderer), which renders the
// frame range into the workspace's images folder.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <maya/MGlobal.h>
#include <mayahost/Session.h>
#include <mayahost/Ui.h>

#include "mel/Value.h"

namespace fs = std::filesystem;

namespace {

struct Item {
  bool isFile = false;
  std::string text;
};

// The options of the render mode; empty values are not given.
struct RenderOptions {
  std::string renderer;
  std::string imagesFolder;
  std::string start;
  std::string end;
  std::string step;
  std::string width;
  std::string height;
  std::string scene;
};

int usage(const char* message) {
  std::fprintf(stderr,
               "mayahost: %s\nusage: mayahost [-batch|-interactive] [-c \"mel\"]... [file.mel ...]\n"
               "       mayahost -render [-r renderer] [-rd folder] [-s start] [-e end] [-b step] [-x width] "
               "[-y height] scene.ma\n",
               message);
  return 2;
}

std::string selfDir() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : p.parent_path().string();
}

// The text as a MEL string literal.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// A number given on the command line: digits with an optional sign and
// fraction, nothing else.
bool isNumber(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end && *end == '\0';
}

// Runs MEL, then what it queued for idle time (bounded); false when either failed.
bool runItem(mayahost::Session& session, const Item& item, bool showResult) {
  mayahost::MelResult r = item.isFile ? session.runMelFile(item.text) : session.runMel(item.text);
  if (r.ok && showResult && !item.isFile && !r.value.isVoid())
    session.appendLog(mayahost::LogKind::Result, r.value.toDisplayString());
  for (int round = 0; round < 1000; ++round) {
    session.processEvents();
    if (session.idleQueueSize() == 0) break;
  }
  return r.ok;
}

// The batch render of a scene file.
int render(mayahost::Session& session, const RenderOptions& o) {
  std::string error;
  if (!session.openScene(o.scene, &error)) {
    session.appendLog(mayahost::LogKind::Error, "Cannot open " + o.scene + ": " + error);
    return 1;
  }
  std::vector<std::string> setup;
  if (!o.imagesFolder.empty()) {
    std::error_code ec;
    const std::string folder = fs::absolute(o.imagesFolder, ec).lexically_normal().string();
    setup.push_back("workspace -fileRule \"images\" " + quoted(folder) + ";");
  }
  const std::pair<const std::string*, const char*> numbers[] = {
      {&o.start, "defaultRenderGlobals.startFrame"}, {&o.end, "defaultRenderGlobals.endFrame"},
      {&o.step, "defaultRenderGlobals.byFrameStep"}, {&o.width, "defaultResolution.width"},
      {&o.height, "defaultResolution.height"}};
  for (const auto& [value, plug] : numbers)
    if (!value->empty()) setup.push_back(std::string("setAttr ") + plug + " " + *value + ";");
  if (!o.start.empty() || !o.end.empty()) setup.push_back("setAttr defaultRenderGlobals.animation 1;");
  for (const auto& mel : setup)
    if (!runItem(session, {false, mel}, false)) return 1;

  std::string renderer = o.renderer;
  if (renderer.empty()) {
    mayahost::MelResult current = session.runMel("getAttr defaultRenderGlobals.currentRenderer;");
    if (current.ok && !current.value.isVoid()) renderer = current.value.asString();
  }
  if (renderer.empty()) {
    session.appendLog(mayahost::LogKind::Error, "The scene names no renderer: give one with -r.");
    return 1;
  }
  std::string procedure;
  for (const auto& r : mayahost::renderGlobalsRenderers())
    if (r.name == renderer)
      procedure = r.commandRenderProcedure.empty() ? r.batchRenderProcedure : r.commandRenderProcedure;
  if (procedure.empty()) {
    session.appendLog(mayahost::LogKind::Error,
                      "No renderer named " + renderer + " can render in batch (is its plug-in loaded?).");
    return 1;
  }
  session.appendLog(mayahost::LogKind::Info, "Rendering " + o.scene + " with " + renderer + ".");
  const bool ok = runItem(session, {false, procedure + "(\"\");"}, false);
  return ok && session.idleFailures() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  MGlobal::MMayaState mode = MGlobal::kBatch;
  std::vector<Item> items;
  bool renderMode = false;
  RenderOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // The render mode's options, each with one value.
    const std::pair<const char*, std::string*> renderFlags[] = {
        {"-r", &options.renderer}, {"-rd", &options.imagesFolder}, {"-s", &options.start}, {"-e", &options.end},
        {"-b", &options.step},     {"-x", &options.width},         {"-y", &options.height}};
    std::string* value = nullptr;
    for (const auto& [flag, field] : renderFlags)
      if (a == flag) value = field;
    const bool number = value != &options.renderer && value != &options.imagesFolder;
    if (value) {
      if (!renderMode) return usage((a + " belongs to -render").c_str());
      if (i + 1 >= argc) return usage((a + " needs a value").c_str());
      *value = argv[++i];
      if (number && !isNumber(*value)) return usage((a + " needs a number").c_str());
      continue;
    }
    if (a == "-render") {
      if (!items.empty()) return usage("-render comes first");
      renderMode = true;
    } else if (a == "-batch") {
      mode = MGlobal::kBatch;
    } else if (a == "-interactive") {
      if (renderMode) return usage("-render renders in batch");
      mode = MGlobal::kInteractive;
    } else if (a == "-c") {
      if (renderMode) return usage("-render takes a scene file, not commands");
      if (i + 1 >= argc) return usage("-c needs a MEL command");
      items.push_back({false, argv[++i]});
    } else if (a == "-h" || a == "-help" || a == "--help") {
      usage("help");
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      return usage(("unknown option " + a).c_str());
    } else if (renderMode) {
      if (!options.scene.empty()) return usage("-render renders one scene file");
      options.scene = a;
    } else {
      items.push_back({true, a});
    }
  }
  if (renderMode && options.scene.empty()) return usage("-render needs a scene file");

  mayahost::Session& session = mayahost::Session::current();
  session.setLogListener([](const mayahost::LogEntry& e) {
    // Printed text carries its own line ends.
    if (e.kind == mayahost::LogKind::Print) std::cout << e.text;
    else std::cout << e.formatted() << '\n';
    std::cout.flush();
  });
  session.setMode(mode);
  session.addPluginSearchPath((fs::path(selfDir()) / ".." / "module" / "plug-ins").lexically_normal().string());

  bool failed = false;
  if (renderMode) {
    failed = render(session, options) != 0;
  } else {
    for (const auto& item : items)
      if (!runItem(session, item, true)) failed = true;
  }
  if (session.idleFailures() > 0) failed = true;
  session.exit();
  std::cout.flush();
  return failed ? 1 : 0;
}
