#pragma once
// A photometric profile read from an IES LM-63 file (IESNA LM-63-1995 and
// -2002, "Standard file format for electronic transfer of photometric
// data"): candela values over a grid of vertical and horizontal angles.
// Vertical angle 0 is the light's nadir; horizontal angles turn about it.

#include <string>
#include <vector>

namespace kelvane {

class IesProfile {
 public:
  // Reads the file; false (and an empty profile) when it cannot be read or
  // is not in the format.
  bool load(const std::string& path);
  // Parses the text of a file.
  bool parse(const std::string& text);

  bool valid() const { return !candela_.empty(); }
  // Candela in the direction (vertical, horizontal angle in degrees),
  // relative to the profile's peak (1 at the peak).
  float relative(float vertical, float horizontal) const;

 private:
  float at(std::size_t h, float vertical) const;

  std::vector<float> vertical_, horizontal_;
  std::vector<float> candela_;  // horizontal-major: candela_[h * nv + v]
  float peak_ = 0;
};

}  // namespace kelvane
