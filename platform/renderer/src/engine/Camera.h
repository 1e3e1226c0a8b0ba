#pragma once
// The camera: perspective (a thin lens with depth of field), orthographic and
// latitude-longitude panorama. The other SDK modes render as perspective.

#include <TolvanePelorin/kelvane.h>

#include "engine/KMath.h"

namespace kelvane {

struct Ray {
  Vec3 origin, direction;
};

class Camera {
 public:
  explicit Camera(const kelvane_camera& description);

  // The ray through film position (fx, fy) in [0, 1]^2 (x to the right, y
  // down), with lens sample (u1, u2).
  Ray generate(float fx, float fy, float u1, float u2) const;

  Vec3 position() const { return eye_; }
  Vec3 forward() const { return forward_; }
  float exposure() const { return exposure_; }

 private:
  // A point on the lens in units of its radius: the unit disk, or a regular
  // polygon of the aperture's blades.
  void lensPoint(float u1, float u2, float& x, float& y) const;

  unsigned mode_;
  Vec3 eye_, forward_, right_, up_;
  float sensorW_, sensorH_, focal_, focus_, lensRadius_, orthoW_, orthoH_, exposure_;
  unsigned blades_;
};

}  // namespace kelvane
