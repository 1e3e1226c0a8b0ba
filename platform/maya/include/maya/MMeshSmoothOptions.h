#pragma once
// How MFnMesh::generateSmoothMesh smooths a mesh: the number of divisions
// (subdivision levels), whether the border and hard edges stay sharp,
// whether UVs are smoothed with the surface and whether the edges made
// along hard edges are hard.

#include <maya/MStatus.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MMeshSmoothOptions {
 public:
  enum BoundaryRule { kInvalid = -1, kLegacy = 0, kCreaseAll = 1, kCreaseEdge = 2, kLast = 3 };

  MMeshSmoothOptions() = default;

  void setDivisions(int divisions) { divisions_ = divisions; }
  int divisions() const { return divisions_; }
  void setSmoothness(float smoothness) { smoothness_ = smoothness; }
  float smoothness() const { return smoothness_; }
  void setSmoothUVs(bool smoothUVs) { smoothUVs_ = smoothUVs; }
  bool smoothUVs() const { return smoothUVs_; }
  void setPropEdgeHardness(bool propagate) { propEdgeHardness_ = propagate; }
  bool propEdgeHardness() const { return propEdgeHardness_; }
  void setKeepBorderEdge(bool keep) { keepBorderEdge_ = keep; }
  bool keepBorderEdge() const { return keepBorderEdge_; }
  void setKeepHardEdge(bool keep) { keepHardEdge_ = keep; }
  bool keepHardEdge() const { return keepHardEdge_; }
  void setBoundaryRule(BoundaryRule rule) { boundaryRule_ = rule; }
  BoundaryRule boundaryRule() const { return boundaryRule_; }

 private:
  int divisions_ = 1;
  float smoothness_ = 1.0f;
  bool smoothUVs_ = true;
  bool propEdgeHardness_ = false;
  bool keepBorderEdge_ = true;
  bool keepHardEdge_ = false;
  BoundaryRule boundaryRule_ = kCreaseAll;
};
