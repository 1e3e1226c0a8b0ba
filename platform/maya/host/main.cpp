// mayahost: runs MEL commands and files in one host session.
//
//   mayahost [-batch|-interactive] [-c "mel"]... [file.mel ...]
//
// Batch by default. Plug-ins are found in ../module/plug-ins beside this
// program and on MAYA_PLUG_IN_PATH. The Script Editor log goes to stdout as
// it is written; the exit code is 1 when a command failed, 2 on bad usage.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <maya/MGlobal.h>
#include <mayahost/Session.h>

namespace fs = std::filesystem;

namespace {

struct Item {
  bool isFile = false;
  std::string text;
};

int usage(const char* message) {
  std::fprintf(stderr, "mayahost: %s\nusage: mayahost [-batch|-interactive] [-c \"mel\"]... [file.mel ...]\n", message);
  return 2;
}

std::string selfDir() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : p.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
  MGlobal::MMayaState mode = MGlobal::kBatch;
  std::vector<Item> items;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-batch") {
      mode = MGlobal::kBatch;
    } else if (a == "-interactive") {
      mode = MGlobal::kInteractive;
    } else if (a == "-c") {
      if (i + 1 >= argc) return usage("-c needs a MEL command");
      items.push_back({false, argv[++i]});
    } else if (a == "-h" || a == "-help" || a == "--help") {
      usage("help");
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      return usage(("unknown option " + a).c_str());
    } else {
      items.push_back({true, a});
    }
  }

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
  for (const auto& item : items) {
    mayahost::MelResult r;
    if (item.isFile) {
      r = session.runMelFile(item.text);
    } else {
      r = session.runMel(item.text);
      if (r.ok && !r.value.isVoid()) session.appendLog(mayahost::LogKind::Result, r.value.toDisplayString());
    }
    if (!r.ok) failed = true;
    // Events after each item, until the idle queue is empty (bounded).
    for (int round = 0; round < 1000; ++round) {
      session.processEvents();
      if (session.idleQueueSize() == 0) break;
    }
  }
  if (session.idleFailures() > 0) failed = true;
  session.exit();
  std::cout.flush();
  return failed ? 1 : 0;
}
