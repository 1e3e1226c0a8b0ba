/*
 * Sets up and tears down process-wide state around one benchmark. The constructor goes from data
 * folder to session, thread state and renderer, then to the plug-in and its node. Since that state
 * is global, a second live instance would reset the first one's.
 */
#include "BenchHost.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <mayahost/Session.h>

#include <TolvanePelorin/qel_testing.h>

#include "shell/MarloxGlobals.h"
#include "shell/MarloxThread.h"

namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

}  // namespace

BenchHost::BenchHost(Settings settings) {
  char pattern[] = "/tmp/marlox-bench-XXXXXX";
  // mkdtemp writes the unique name into pattern itself; on failure folder_ stays empty and the
  // destructor skips the removal.
  if (::mkdtemp(pattern)) folder_ = pattern;
  ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
  session().reset();
  Galvor::MarloxThread::reset();
  Galvor::MarloxThread::setMainThread();
  qeltest::reset();
  if (settings == Settings::kNone) return;
  std::string error;
  if (MFnPlugin::findPlugin("TolvanePelorin").isNull()) session().loadPlugin(BENCH_HOST_PLUGIN, &error);
  MObject pluginObject = MFnPlugin::findPlugin("TolvanePelorin");
  MFnPlugin plugin(pluginObject);
  // The type must be registered before the command below can create a node of it.
  plugin.registerNode(MarloxGlobals::kTypeName, MarloxGlobals::id, MarloxGlobals::creator, MarloxGlobals::initialize);
  MGlobal::executeCommand(MarloxGlobals::kCreateNodeCommand);
}

BenchHost::~BenchHost() {
  session().reset();
  Galvor::MarloxThread::reset();
  qeltest::reset();
  std::error_code ec;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}
