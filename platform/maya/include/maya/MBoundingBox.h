/*
 * Tracks an axis-aligned extent as two corners and a separate empty flag, since the corners of a
 * one-point box give zero size as well.
 */
#pragma once
// An axis-aligned box given by its two corners. A new box is empty.

#include <maya/MPoint.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MBoundingBox {
 public:
  MBoundingBox() = default;
  MBoundingBox(const MPoint& corner1, const MPoint& corner2);

  // Resets the corners too, so that width, height and depth are 0 for an empty box.
  void clear() { empty_ = true; min_ = max_ = MPoint(); }
  void expand(const MPoint& point);
  bool contains(const MPoint& point) const;
  bool isEmpty() const { return empty_; }
  MPoint min() const { return min_; }
  MPoint max() const { return max_; }
  MPoint center() const { return (min_ + max_) * 0.5; }
  double width() const { return max_.x - min_.x; }
  double height() const { return max_.y - min_.y; }
  double depth() const { return max_.z - min_.z; }

 private:
  bool empty_ = true;
  MPoint min_;
  MPoint max_;
};
