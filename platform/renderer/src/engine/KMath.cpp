#include "engine/KMath.h"

namespace kelvane {

bool Mat4::normalMatrix(float out[9]) const {
  // Cofactors of the 3x3 part a (row-vector convention): normals map with
  // the inverse transpose, here n' = n * inverse(a)^T, written out so that
  // normalTransform(out, n) = (out rows) . n.
  float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float det = a * A + b * B + c * C;
  if (!(std::fabs(det) > 1e-30f)) return false;
  float inv = 1.0f / det;
  // n' = n * (a^-1)^T: component k of n' is row k of a^-1 dotted... expressed
  // with the cofactor matrix: (a^-1)^T = cof(a) / det.
  float cof[9] = {A, B, C, -(b * i - c * h), a * i - c * g, -(a * h - b * g), b * f - c * e, -(a * f - c * d),
                  a * e - b * d};
  // n' (row) = n (row) * cof / det: n'_k = sum_j n_j cof[j][k].
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j) out[k * 3 + j] = cof[j * 3 + k] * inv;
  return true;
}

bool Mat4::inverse(Mat4& out) const {
  float n[9];
  if (!normalMatrix(n)) return false;
  // normalMatrix holds (a^-1)^T laid out so that out_k . v is component k of
  // v * (a^-1)^T; the inverse a^-1 in row-vector form has element [j][k] =
  // n[k*3+j]... (a^-1)^T[j][k] = a^-1[k][j].
  // n[k*3+j] = cof[j][k]/det = (a^-1)^T[j][k] = a^-1[k][j].
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m[r * 4 + c] = n[r * 3 + c];
  out.m[3] = out.m[7] = out.m[11] = 0;
  Vec3 t = translation();
  Vec3 ti = -Vec3(t.x * out.m[0] + t.y * out.m[4] + t.z * out.m[8], t.x * out.m[1] + t.y * out.m[5] + t.z * out.m[9],
                  t.x * out.m[2] + t.y * out.m[6] + t.z * out.m[10]);
  out.m[12] = ti.x;
  out.m[13] = ti.y;
  out.m[14] = ti.z;
  out.m[15] = 1;
  return true;
}

}  // namespace kelvane
