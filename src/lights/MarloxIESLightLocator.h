#pragma once
// The IES light, "QELIES": a locator naming an IES photometric file, with
// the light's size, orientation, intensity and colour. It shows the file's
// photometric web, turned by the three rotations and scaled by the area
// width; Viewport 2.0 draws it through MarloxIESLightLocatorOverride.

#include <memory>

#include <maya/M3dView.h>
#include <maya/MBoundingBox.h>
#include <maya/MObject.h>
#include <maya/MPxLocatorNode.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include "lights/IES/IESOutline.h"

// What the node reads for drawing, each from a default when the plug is
// missing or cannot be read.
struct IESLightDrawAttributes {
  MString iesFile;
  float areaWidth = 1.0f;
  bool display = true;
  float rotation[3] = {0.0f, 0.0f, 0.0f};  // degrees about x, y, z

  static IESLightDrawAttributes read(const MObject& node);
};

// The legacy draw's state: the outline with the scale, visibility and
// rotation it is drawn with.
class IESLightDrawState {
 public:
  IESOutline outline;
  float scale = 1.0f;
  bool display = true;

  // Only the indices 0, 1 and 2 are accepted.
  void setRotation(unsigned index, float degrees) {
    if (index < 3) rotation_[index] = degrees;
  }
  float rotation(unsigned index) const { return index < 3 ? rotation_[index] : 0.0f; }

 private:
  float rotation_[3] = {0.0f, 0.0f, 0.0f};
};

class MarloxIESLightLocator : public MPxLocatorNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C5B;
  static const MTypeId id;
  static const MString kTypeName;  // "QELIES"

  MarloxIESLightLocator();
  ~MarloxIESLightLocator() override;

  MStatus compute(const MPlug& plug, MDataBlock& data) override;
  void draw(M3dView& view, const MDagPath& path, M3dView::DisplayStyle style,
            M3dView::DisplayStatus status) override;
  bool isBounded() const override;
  MBoundingBox boundingBox() const override;

  static void* creator();
  static MStatus initialize();

  // Brings the legacy-draw state up to date with the attributes (nothing
  // before the first legacy draw).
  void refreshDrawState(bool force);
  const IESLightDrawState* drawState() const { return state_.get(); }

  static MObject meshRepresentationUpdated;
  static MObject iesFile;
  static MObject areaWidth;
  static MObject xRotation;
  static MObject yRotation;
  static MObject zRotation;
  static MObject intensity;
  static MObject display;
  static MObject color;

 private:
  std::unique_ptr<IESLightDrawState> state_;
};
