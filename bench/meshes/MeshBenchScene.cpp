/*
 * Builds the benchmark plane through MEL and computes output sizes by arithmetic alone.
 */
#include "MeshBenchScene.h"

#include <mayahost/Session.h>

namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

}  // namespace

std::size_t makeBenchmarkMesh() {
  session().runMel("polyPlane -ch 0 -sx 1000 -sy 500 -w 10 -h 5 -n plane");
  // Two triangles per quad; keep in step with -sx and -sy above.
  return 2u * 1000u * 500u;
}

std::size_t extractionOutputBytes(std::size_t triangles, std::size_t uvSets) {
  const std::size_t corners = 3 * triangles;
  // One UV set gives 44 bytes a corner, 136 a triangle.
  return corners * (12 + 12 + 4 + 4 + uvSets * (8 + 4)) + triangles * 4;
}
