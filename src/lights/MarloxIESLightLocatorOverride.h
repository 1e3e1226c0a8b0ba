#pragma once
// Viewport 2.0's drawing of the IES light: its outline as one line item in
// the node's wireframe colour, turned by the node's rotations and scaled by
// its area width within the locator's transform, hidden while display is
// off.

#include <maya/MHWGeometry.h>
#include <maya/MObject.h>
#include <maya/MPxGeometryOverride.h>
#include <maya/MRenderItem.h>
#include <maya/MViewport2Renderer.h>

#include "lights/IES/IESOutline.h"

class MarloxIESLightLocatorOverride : public MHWRender::MPxGeometryOverride {
 public:
  static MHWRender::MPxGeometryOverride* creator(const MObject& obj);
  ~MarloxIESLightLocatorOverride() override;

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
  explicit MarloxIESLightLocatorOverride(const MObject& obj);

  MObject node_;
  IESOutline outline_;
  bool changed_ = true;
};
