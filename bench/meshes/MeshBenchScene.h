#pragma once
// The common ground of the mesh benchmarks: the shared host session
// (BenchHost, with the render-settings node) and the benchmark mesh: a plane of 1000 x 500 quads
// (1,000,000 triangles, 501,501 vertices, one UV set, smooth normals) made
// without history, so that the shape owns its mesh.

#include <cstddef>
#include <string>

#include "BenchHost.h"

// The benchmark plane "plane" / "planeShape"; its triangle count.
std::size_t makeBenchmarkMesh();

// The bytes an extraction hands the renderer for one group of triangles
// with the given number of UV sets: per corner a position and a normal (12
// bytes each), their indices (4 each) and per set 8 bytes of coordinates
// and 4 of index; per triangle its face size (4).
std::size_t extractionOutputBytes(std::size_t triangles, std::size_t uvSets);
