#pragma once
// The procedural textures of the material graph, as functions of texture
// coordinates (u, v). Every pattern repeats over the plane and is defined
// for any finite coordinates; a coordinate that is not finite gives 0.
//
//   checker   1 on the cells whose column and row have the same parity, 0
//             on the others; kCheckerCellsPerUnit cells per unit. The
//             plug-in shifts its coordinates by 128, a whole number of
//             cells, and its host checker samples the pattern at a quarter
//             of its UVs, so that a host tile holds four by four cells.
//   dot       1 inside a disc at the centre of each unit cell, 0 outside;
//             the disc's radius is the radius input times half a cell.
//   gradient  the position across each unit of u, from 0 at its start to
//             1 at its end (a saw tooth over the plane).
//   noise     Perlin's gradient noise in two dimensions, one lattice cell
//             per unit, mapped from [-1, 1] to [0, 1].

namespace kelvane {

constexpr float kCheckerCellsPerUnit = 16.0f;

float checkerPattern(float u, float v);
float dotPattern(float u, float v, float radius);
float gradientPosition(float u);
// Perlin, "Improving Noise" (SIGGRAPH 2002): the quintic fade
// 6t^5 - 15t^4 + 10t^3 between pseudo-random gradients at the lattice
// points. The gradients are eight unit directions at 45-degree steps,
// picked by a permutation of 0..255 that a fixed-seed shuffle makes (our
// own; no published table is used). Raw range [-1/sqrt(2), 1/sqrt(2)].
float perlinNoise2(float x, float y);
// perlinNoise2 mapped onto [0, 1].
float noisePattern(float u, float v);

}  // namespace kelvane
