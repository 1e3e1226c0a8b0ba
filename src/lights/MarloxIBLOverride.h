#pragma once
// Viewport 2.0's drawing of the image-based light: a yellow wire sphere,
// and a sphere textured with the light's image while the image file exists
// and display is on (the wires then show in wireframe mode only).

#include <maya/MHWGeometry.h>
#include <maya/MObject.h>
#include <maya/MPxGeometryOverride.h>
#include <maya/MRenderItem.h>
#include <maya/MString.h>
#include <maya/MViewport2Renderer.h>

class MarloxIBLOverride : public MHWRender::MPxGeometryOverride {
 public:
  static MHWRender::MPxGeometryOverride* creator(const MObject& obj);
  ~MarloxIBLOverride() override;

  MHWRender::DrawAPI supportedDrawAPIs() const override;
  bool hasUIDrawables() const override;
  void updateDG() override;
  bool isIndexingDirty(const MHWRender::MRenderItem& item) override;
  bool isStreamDirty(const MHWRender::MVertexBufferDescriptor& desc) override;
  void updateRenderItems(const MDagPath& path, MHWRender::MRenderItemList& list) override;
  void populateGeometry(const MHWRender::MGeometryRequirements& requirements,
                        const MHWRender::MRenderItemList& renderItems, MHWRender::MGeometry& data) override;
  void cleanUp() override;
  bool refineSelectionPath(const MHWRender::MSelectionInfo& selectInfo, const MHWRender::MRenderItem& hitItem,
                           MDagPath& path, MObject& geometryComponents, int& objectSelectionMask) override;
  void updateSelectionGranularity(const MDagPath& path, MHWRender::MSelectionContext& selectionContext) override;

 private:
  explicit MarloxIBLOverride(const MObject& obj);

  MObject node_;
  MString filePath_;
  float intensity_ = 1.0f;
  bool display_ = true;
  bool changed_ = true;
  bool fileExists_ = false;
  bool textureChanged_ = false;
};
