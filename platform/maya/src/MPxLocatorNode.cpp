// MPxLocatorNode and MBoundingBox.
#include <maya/MPxLocatorNode.h>

#include <algorithm>

#include <maya/MBoundingBox.h>

// The corners may come in any order, because expand sorts each axis: (2, 0, 0) and (0, 3, 0) give
// min (0, 0, 0) and max (2, 3, 0).
MBoundingBox::MBoundingBox(const MPoint& corner1, const MPoint& corner2) {
  expand(corner1);
  expand(corner2);
}

void MBoundingBox::expand(const MPoint& point) {
  // The first point replaces both corners; merging it with their earlier contents could stretch
  // the box to a place no point was.
  if (empty_) {
    min_ = max_ = MPoint(point.x, point.y, point.z);
    empty_ = false;
    return;
  }
  min_ = MPoint(std::min(min_.x, point.x), std::min(min_.y, point.y), std::min(min_.z, point.z));
  max_ = MPoint(std::max(max_.x, point.x), std::max(max_.y, point.y), std::max(max_.z, point.z));
}

bool MBoundingBox::contains(const MPoint& point) const {
  // Points on a face count as inside; an empty box contains nothing.
  return !empty_ && point.x >= min_.x && point.x <= max_.x && point.y >= min_.y && point.y <= max_.y &&
         point.z >= min_.z && point.z <= max_.z;
}

MPxLocatorNode::MPxLocatorNode() = default;
MPxLocatorNode::~MPxLocatorNode() = default;

MPxNode::Type MPxLocatorNode::type() const { return kLocatorNode; }

void MPxLocatorNode::draw(M3dView&, const MDagPath&, M3dView::DisplayStyle, M3dView::DisplayStatus) {}

bool MPxLocatorNode::isBounded() const { return false; }

MBoundingBox MPxLocatorNode::boundingBox() const { return MBoundingBox(); }
