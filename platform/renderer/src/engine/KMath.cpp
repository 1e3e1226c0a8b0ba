#include "engine/KMath.h"

namespace kelvane {

bool Mat4::normalMatrix(float out[9]) const {
  // With the 3x3 part A (row vectors: p' = p A), normals map as
  // n' = n (A^-1)^T, and (A^-1)^T is the cofactor matrix over the
  // determinant. out holds it so that normalTransform's k-th component is
  // the k-th column of cof(A) dotted with n: out[k][j] = cof[j][k] / det.
  float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
  float cof[9] = {e * i - f * h,    -(d * i - f * g), d * h - e * g,
                  -(b * i - c * h), a * i - c * g,    -(a * h - b * g),
                  b * f - c * e,    -(a * f - c * d), a * e - b * d};
  float det = a * cof[0] + b * cof[1] + c * cof[2];
  if (!(std::fabs(det) > 1e-30f)) return false;
  float inv = 1.0f / det;
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j) out[k * 3 + j] = cof[j * 3 + k] * inv;
  return true;
}

bool Mat4::inverse(Mat4& out) const {
  // out[k][j] of normalMatrix is cof[j][k] / det, which is A^-1[k][j]: the
  // inverse's 3x3 part as it stands.
  float n[9];
  if (!normalMatrix(n)) return false;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m[r * 4 + c] = n[r * 3 + c];
  out.m[3] = out.m[7] = out.m[11] = 0;
  // p = (p' - t) A^-1: the inverse's translation is -t A^-1.
  Vec3 t = translation();
  for (int c = 0; c < 3; ++c) out.m[12 + c] = -(t.x * out.m[c] + t.y * out.m[4 + c] + t.z * out.m[8 + c]);
  out.m[15] = 1;
  return true;
}

}  // namespace kelvane
