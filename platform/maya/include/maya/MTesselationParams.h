/*
 * Carries the settings for a tesselation and does no cutting itself. The setters store what they
 * are given without checking it, apart from the index test in setSubdivisionFlag, and none of them
 * touches another's setting, so they can be called in any order. Code that reads the values has to
 * cope with unusable numbers such as a count of zero.
 */
#pragma once
// How MFnNurbsSurface::tesselate cuts a surface into polygons: the format,
// the polygon type, the isoparms of each direction and the subdivision
// criteria. Only the general format is made; the others are taken as it.

#include <maya/MTypes.h>

class OPENMAYA_EXPORT MTesselationParams {
 public:
  enum TesselationFormat { kTriangleCountFormat = 0, kStandardFitFormat = 1, kGeneralFormat = 2, kLastFormat = 3 };
  enum OutputType { kTriangles = 0, kQuads = 1 };
  // kSurface3DEquiSpaced: equal lengths in 3D over the surface;
  // kSurfaceEquiSpaced: equal parameter steps over the surface;
  // kSpanEquiSpaced: equal parameter steps in each span.
  enum IsoparmType {
    kInvalidIsoparmType = 0,
    kSurface3DEquiSpaced = 1,
    kSurfaceEquiSpaced = 2,
    kSpanEquiSpaced = 3,
    kLastIsoparmType = 4
  };
  enum SubdivisionType {
    kUseFractionalTolerance = 0,
    kUseChordHeightRatio = 1,
    kUseAngleTolerance = 2,
    kUseMinEdgeLength = 3,
    kUseMaxEdgeLength = 4,
    kUseMaxNumberPolys = 5,
    kUseMinScreenSize = 6,
    kUseMaxSubdivisionLevel = 7,
    kUseTriangleEdgeSwapping = 8,
    kUseRelativeTolerance = 9,
    kUseEdgeSmooth = 10,
    // This is both the size of flags_ and the bound of the index tests, so a new criterion must
    // come before it with the values kept contiguous from 0.
    kLastFlag = 11
  };

  // The constructor is not explicit, so a bare TesselationFormat converts to a parameter object
  // that outputs triangles.
  MTesselationParams(TesselationFormat format = kStandardFitFormat, OutputType outputType = kTriangles)
      : format_(format), output_(outputType) {}

  void setFormatType(TesselationFormat format) { format_ = format; }
  void setOutputType(OutputType type) { output_ = type; }
  void setUIsoparmType(IsoparmType type) { uType_ = type; }
  void setVIsoparmType(IsoparmType type) { vType_ = type; }
  void setUNumber(int number) { uNumber_ = number; }
  void setVNumber(int number) { vNumber_ = number; }
  void setSubdivisionFlag(SubdivisionType which, bool on) {
    // Values from 0 to 10 are stored; kLastFlag (11) or anything outside the range is silently
    // ignored, which keeps the write inside the array.
    if (which >= 0 && which < kLastFlag) flags_[which] = on;
  }
  void setChordHeightRatio(double ratio) { chordHeightRatio_ = ratio; }
  void setMinScreenSize(double x, double y) {
    minScreenX_ = x;
    minScreenY_ = y;
  }
  void setFitTolerance(double tolerance) { fitTolerance_ = tolerance; }
  void setTriangleCount(int count) { triangleCount_ = count; }
  void setEdgeSmoothFactor(double factor) { edgeSmoothFactor_ = factor; }

  TesselationFormat formatType() const { return format_; }
  OutputType outputType() const { return output_; }
  IsoparmType uIsoparmType() const { return uType_; }
  IsoparmType vIsoparmType() const { return vType_; }
  int uNumber() const { return uNumber_; }
  int vNumber() const { return vNumber_; }
  // The range test comes first and short-circuits, so an invalid criterion reads as false without
  // touching the array.
  bool subdivisionFlag(SubdivisionType which) const { return which >= 0 && which < kLastFlag && flags_[which]; }
  double chordHeightRatio() const { return chordHeightRatio_; }
  double minScreenSizeX() const { return minScreenX_; }
  double minScreenSizeY() const { return minScreenY_; }

 private:
  TesselationFormat format_;
  OutputType output_;
  // Until a type is set, each direction reports kInvalidIsoparmType, which readers must expect.
  IsoparmType uType_ = kInvalidIsoparmType;
  IsoparmType vType_ = kInvalidIsoparmType;
  int uNumber_ = 1;
  int vNumber_ = 1;
  // The empty braces clear every element, so no criterion is on by default.
  bool flags_[kLastFlag] = {};
  double chordHeightRatio_ = 0.1;
  double minScreenX_ = 14;
  double minScreenY_ = 14;
  double fitTolerance_ = 0.01;
  int triangleCount_ = 100;
  double edgeSmoothFactor_ = 0.5;
};
