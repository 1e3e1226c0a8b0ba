/*
 * Turns the text of a photometric file into a grid of candela values and looks directions up in
 * it. load reads the whole file and passes it to parse, which fills the angle lists, the grid and
 * its peak. When parse fails, the grid is left empty and relative returns 0. Otherwise relative
 * folds the horizontal angle into the covered range and blends the rows on either side, each
 * interpolated over the vertical angles by at.
 */
#include "engine/IesProfile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kelvane {

namespace {

constexpr std::size_t kMaxAngles = 100000;

// Numbers from s, separated by white space or commas.
class Numbers {
 public:
  // Holds a reference, so the string must outlive the reader.
  explicit Numbers(const std::string& s) : s_(s) {}
  bool next(double& out) {
    while (pos_ < s_.size() && (std::isspace(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == ',')) ++pos_;
    if (pos_ >= s_.size()) return false;
    const char* begin = s_.c_str() + pos_;
    char* end = nullptr;
    out = std::strtod(begin, &end);
    // strtod leaves end at begin when no number starts here, and it also accepts words such as inf
    // and nan, which are refused. The position stays put on failure.
    if (end == begin || !std::isfinite(out)) return false;
    pos_ += static_cast<std::size_t>(end - begin);
    return true;
  }

 private:
  const std::string& s_;
  std::size_t pos_ = 0;
};

}  // namespace

bool IesProfile::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  return parse(text.str());
}

bool IesProfile::parse(const std::string& text) {
  vertical_.clear();
  horizontal_.clear();
  candela_.clear();
  peak_ = 0;
  std::size_t tilt = text.find("TILT=");
  if (tilt == std::string::npos) return false;
  std::size_t lineEnd = text.find('\n', tilt);
  if (lineEnd == std::string::npos) return false;
  std::string tiltValue = text.substr(tilt + 5, lineEnd - tilt - 5);
  std::string body = text.substr(lineEnd + 1);
  Numbers numbers(body);
  double v = 0;
  // Only the first seven characters count, since a file with CR LF line ends leaves a carriage
  // return in tiltValue.
  if (tiltValue.compare(0, 7, "INCLUDE") == 0) {
    // Lamp-to-luminaire geometry, then the tilt angles and their factors.
    double pairs = 0;
    if (!numbers.next(v) || !numbers.next(pairs) || pairs < 0 || pairs > kMaxAngles) return false;
    for (int k = 0; k < 2 * static_cast<int>(pairs); ++k)
      if (!numbers.next(v)) return false;
  }
  double head[13];
  for (double& h : head)
    if (!numbers.next(h)) return false;
  double multiplier = head[2], nv = head[3], nh = head[4];
  // The counts size the arrays, so they are bounded before anything is allocated. A fraction is
  // dropped: 2.7 angles become 2.
  if (nv < 1 || nh < 1 || nv > kMaxAngles || nh > kMaxAngles || nv * nh > 1e7) return false;
  std::size_t nV = static_cast<std::size_t>(nv), nH = static_cast<std::size_t>(nh);
  vertical_.resize(nV);
  horizontal_.resize(nH);
  for (float& a : vertical_) {
    if (!numbers.next(v)) return false;
    a = static_cast<float>(v);
  }
  for (float& a : horizontal_) {
    if (!numbers.next(v)) return false;
    a = static_cast<float>(v);
  }
  // upper_bound in at and relative needs ascending angles.
  if (!std::is_sorted(vertical_.begin(), vertical_.end()) || !std::is_sorted(horizontal_.begin(), horizontal_.end()))
    return false;
  candela_.resize(nV * nH);
  for (float& c : candela_) {
    if (!numbers.next(v)) {
      candela_.clear();
      return false;
    }
    c = static_cast<float>(std::max(0.0, v * multiplier));
    // The peak is taken after the multiplier, which therefore cancels out in relative.
    peak_ = std::max(peak_, c);
  }
  if (!(peak_ > 0)) {
    candela_.clear();
    return false;
  }
  return true;
}

// With two or more vertical angles, those outside the range give 0. For angles 0, 45 and 90, a
// lookup at 60 finds i = 1 and t = 15 / 45, so it mixes a third of the value at 90 with two thirds
// of that at 45.
float IesProfile::at(std::size_t h, float vertical) const {
  std::size_t nV = vertical_.size();
  const float* row = &candela_[h * nV];
  if (vertical <= vertical_.front()) return vertical == vertical_.front() || nV == 1 ? row[0] : 0.0f;
  if (vertical >= vertical_.back()) return vertical == vertical_.back() ? row[nV - 1] : 0.0f;
  std::size_t i = static_cast<std::size_t>(std::upper_bound(vertical_.begin(), vertical_.end(), vertical) -
                                           vertical_.begin()) - 1;
  float a = vertical_[i], b = vertical_[i + 1];
  float t = b > a ? (vertical - a) / (b - a) : 0;
  return row[i] * (1 - t) + row[i + 1] * t;
}

float IesProfile::relative(float vertical, float horizontal) const {
  if (!valid()) return 0;
  // The horizontal angles cover a quarter, a half or the whole turn; the
  // rest follows by symmetry. A single angle is rotationally symmetric.
  float h = std::fmod(horizontal, 360.0f);
  if (h < 0) h += 360;
  float last = horizontal_.back();
  std::size_t nH = horizontal_.size();
  if (nH == 1) return at(0, vertical) / peak_;
  if (last <= 90.0f) {
    // Quarter data: 300 reads as 60, 200 as 20 and 150 as 30.
    if (h > 270) h = 360 - h;
    else if (h > 180) h = h - 180;
    else if (h > 90) h = 180 - h;
  } else if (last <= 180.0f) {
    if (h > 180) h = 360 - h;
  }
  if (h <= horizontal_.front()) return at(0, vertical) / peak_;
  if (h >= last) return at(nH - 1, vertical) / peak_;
  std::size_t i = static_cast<std::size_t>(std::upper_bound(horizontal_.begin(), horizontal_.end(), h) -
                                           horizontal_.begin()) - 1;
  float a = horizontal_[i], b = horizontal_[i + 1];
  float t = b > a ? (h - a) / (b - a) : 0;
  return (at(i, vertical) * (1 - t) + at(i + 1, vertical) * t) / peak_;
}

}  // namespace kelvane
