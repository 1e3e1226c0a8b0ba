#pragma once
// The physical sky, "QELSky": the sky and sun parameters that the sky
// builder reads. In the viewport it shows a compass on the ground and the
// sun as a small sphere with a line from the origin.

#include <memory>

#include <maya/M3dView.h>
#include <maya/MBoundingBox.h>
#include <maya/MObject.h>
#include <maya/MPxLocatorNode.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

class SkyLocatorMesh;

class MarloxSkyLocator : public MPxLocatorNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C46;
  static const MTypeId id;
  static const MString kTypeName;  // "QELSky"

  MarloxSkyLocator();
  ~MarloxSkyLocator() override;

  MStatus compute(const MPlug& plug, MDataBlock& data) override;
  void draw(M3dView& view, const MDagPath& path, M3dView::DisplayStyle style,
            M3dView::DisplayStatus status) override;
  bool isBounded() const override;
  MBoundingBox boundingBox() const override;

  static void* creator();
  static MStatus initialize();

  static MObject turbidity;
  static MObject intensity;
  static MObject portal;
  static MObject filterColor;
  static MObject groundColor;
  static MObject groundAlbedo;
  static MObject sunGlow;
  static MObject sunDiskSize;
  static MObject sunPositionType;
  static MObject azimuth;
  static MObject altitude;
  static MObject hours;
  static MObject minutes;
  static MObject seconds;
  static MObject month;
  static MObject day;
  static MObject year;
  static MObject timeZone;
  static MObject daylightSaving;
  static MObject latitude;
  static MObject longitude;

 private:
  // The legacy draw's geometry, made on the first draw.
  std::unique_ptr<SkyLocatorMesh> mesh_;
};
