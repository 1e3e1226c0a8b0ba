#pragma once
// The image-based light, "QELIBL": an image file with an intensity, shown
// in the viewport as a sphere textured with the image when there is one.
// Viewport 2.0 draws it through MarloxIBLOverride; the legacy viewport
// through draw, which needs an OpenGL context.

#include <memory>

#include <maya/M3dView.h>
#include <maya/MBoundingBox.h>
#include <maya/MObject.h>
#include <maya/MPxLocatorNode.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

namespace MHWRender {
class MTexture;
}
class GLSLProgram;

class MarloxIBL : public MPxLocatorNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C44;
  static const MTypeId id;
  static const MString kTypeName;  // "QELIBL"

  MarloxIBL();
  ~MarloxIBL() override;

  MStatus compute(const MPlug& plug, MDataBlock& data) override;
  void draw(M3dView& view, const MDagPath& path, M3dView::DisplayStyle style,
            M3dView::DisplayStatus status) override;
  bool isBounded() const override;
  MBoundingBox boundingBox() const override;

  static void* creator();
  static MStatus initialize();

  static MObject filePath;
  static MObject intensity;
  static MObject display;
  static MObject portal;

  MarloxIBL(const MarloxIBL&) = delete;
  MarloxIBL& operator=(const MarloxIBL&) = delete;

 private:
  // The legacy draw's texture follows the file path.
  void releaseTexture();

  MString cachedFilePath_;
  MHWRender::MTexture* texture_ = nullptr;
  std::unique_ptr<GLSLProgram> program_;  // made at the first shaded draw
};
