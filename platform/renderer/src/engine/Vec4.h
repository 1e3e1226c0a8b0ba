#pragma once
// Four floats: the values of material inputs and composites.

#include "engine/KMath.h"

namespace kelvane {

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  Vec3 xyz() const { return Vec3(x, y, z); }
};

}  // namespace kelvane
