#include "MeshBenchScene.h"

#include <stdlib.h>

#include <filesystem>

#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <mayahost/Session.h>

#include <TolvanePelorin/qel_testing.h>

#include "shell/MarloxGlobals.h"
#include "shell/MarloxThread.h"

namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

}  // namespace

BenchHost::BenchHost() {
  char pattern[] = "/tmp/marlox-bench-XXXXXX";
  if (::mkdtemp(pattern)) folder_ = pattern;
  ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
  session().reset();
  Galvor::MarloxThread::reset();
  Galvor::MarloxThread::setMainThread();
  qeltest::reset();
  std::string error;
  if (MFnPlugin::findPlugin("TolvanePelorin").isNull()) session().loadPlugin(BENCH_HOST_PLUGIN, &error);
  MObject pluginObject = MFnPlugin::findPlugin("TolvanePelorin");
  MFnPlugin plugin(pluginObject);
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

std::size_t makeBenchmarkMesh() {
  session().runMel("polyPlane -ch 0 -sx 1000 -sy 500 -w 10 -h 5 -n plane");
  return 2u * 1000u * 500u;
}

std::size_t extractionOutputBytes(std::size_t triangles, std::size_t uvSets) {
  const std::size_t corners = 3 * triangles;
  return corners * (12 + 12 + 4 + 4 + uvSets * (8 + 4)) + triangles * 4;
}
