#include "engine/Camera.h"

#include <cmath>

namespace kelvane {

namespace {

float positiveOr(float v, float fallback) { return (std::isfinite(v) && v > 0) ? v : fallback; }

}  // namespace

Camera::Camera(const kelvane_camera& d) {
  mode_ = d.mode;
  eye_ = Vec3(d.eye[0], d.eye[1], d.eye[2]);
  Vec3 at(d.at[0], d.at[1], d.at[2]);
  Vec3 up(d.up[0], d.up[1], d.up[2]);
  forward_ = normalize(at - eye_);
  right_ = cross(forward_, up);
  if (length(right_) < 1e-8f) right_ = cross(forward_, std::fabs(forward_.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
  right_ = normalize(right_);
  up_ = cross(right_, forward_);
  sensorW_ = positiveOr(d.sensor[0], 36.0f);
  sensorH_ = positiveOr(d.sensor[1], 24.0f);
  focal_ = positiveOr(d.focal_length, 35.0f);
  focus_ = positiveOr(d.focus_distance, 1.0f);
  // Aperture diameter = focal length / f-number, in scene units: the sensor
  // and focal length are millimetres, the scene is in metres-like units of
  // the focus distance, so the lens is scaled by 1/1000.
  float fstop = positiveOr(d.fstop, kInfinity);
  lensRadius_ = fstop >= 1e30f ? 0.0f : 0.5f * (focal_ / fstop) * 0.001f;
  orthoW_ = positiveOr(d.ortho[0], 1.0f);
  orthoH_ = positiveOr(d.ortho[1], 1.0f);
  exposure_ = std::isfinite(d.exposure) && d.exposure >= 0 ? d.exposure : 1.0f;
  blades_ = d.aperture_blades;
}

void Camera::lensPoint(float u1, float u2, float& x, float& y) const {
  if (blades_ >= 3) {
    // A regular polygon: pick a triangle of the fan by u1, then a uniform
    // point in it (Turk 1990, "Generating random points in triangles").
    float scaled = u1 * blades_;
    unsigned k = std::min(blades_ - 1, static_cast<unsigned>(scaled));
    float v = scaled - k;
    float a0 = 2 * kPi * k / blades_, a1 = 2 * kPi * (k + 1) / blades_;
    float s = std::sqrt(v);
    float b1 = s * (1 - u2), b2 = s * u2;  // the fan's centre has weight 1 - s
    x = b1 * std::cos(a0) + b2 * std::cos(a1);
    y = b1 * std::sin(a0) + b2 * std::sin(a1);
    return;
  }
  // The concentric map of the square onto the disk (Shirley and Chiu 1997,
  // "A low distortion map between disk and square").
  float a = 2 * u1 - 1, b = 2 * u2 - 1;
  if (a == 0 && b == 0) {
    x = y = 0;
    return;
  }
  float r, phi;
  if (std::fabs(a) > std::fabs(b)) {
    r = a;
    phi = (kPi / 4) * (b / a);
  } else {
    r = b;
    phi = kPi / 2 - (kPi / 4) * (a / b);
  }
  x = r * std::cos(phi);
  y = r * std::sin(phi);
}

Ray Camera::generate(float fx, float fy, float u1, float u2) const {
  float sx = 2 * fx - 1;  // -1 left .. 1 right
  float sy = 1 - 2 * fy;  // 1 top .. -1 bottom
  Ray ray;
  if (mode_ == QEL_CAMERA_MODE_ORTHOGRAPHIC) {
    ray.origin = eye_ + right_ * (sx * 0.5f * orthoW_) + up_ * (sy * 0.5f * orthoH_);
    ray.direction = forward_;
    return ray;
  }
  if (mode_ == QEL_CAMERA_MODE_LATITUDE_LONGITUDE_360) {
    float phi = (fx - 0.5f) * 2 * kPi;
    float theta = (0.5f - fy) * kPi;
    Vec3 local(std::cos(theta) * std::sin(phi), std::sin(theta), std::cos(theta) * std::cos(phi));
    ray.origin = eye_;
    ray.direction = normalize(right_ * local.x + up_ * local.y + forward_ * local.z);
    return ray;
  }
  // Pinhole direction through the sensor point, then the thin lens: every
  // ray through the lens meets the pinhole ray on the plane of focus.
  Vec3 d = forward_ * focal_ + right_ * (sx * 0.5f * sensorW_) + up_ * (sy * 0.5f * sensorH_);
  d = normalize(d);
  ray.origin = eye_;
  ray.direction = d;
  if (lensRadius_ > 0) {
    float lx, ly;
    lensPoint(u1, u2, lx, ly);
    float t = focus_ / dot(d, forward_);
    Vec3 focusPoint = eye_ + d * t;
    ray.origin = eye_ + right_ * (lx * lensRadius_) + up_ * (ly * lensRadius_);
    ray.direction = normalize(focusPoint - ray.origin);
  }
  return ray;
}

}  // namespace kelvane
