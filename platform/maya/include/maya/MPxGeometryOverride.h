#pragma once
// Viewport 2.0's drawing of a DAG shape's own geometry, made by the creator
// registered for the node type's draw classification. For each draw the
// host calls updateDG, updateRenderItems and, when a stream or an index
// list is dirty (always the first time), populateGeometry.

#include <maya/MColor.h>
#include <maya/MHWGeometry.h>
#include <maya/MObject.h>
#include <maya/MRenderItem.h>
#include <maya/MTypes.h>
#include <maya/MViewport2Renderer.h>

class MDagPath;

namespace MHWRender {

class MSelectionInfo;
class MSelectionContext;
class MUIDrawManager;
class MFrameContext;

class OPENMAYA_EXPORT MPxGeometryOverride {
 public:
  explicit MPxGeometryOverride(const MObject& obj);
  virtual ~MPxGeometryOverride();

  virtual DrawAPI supportedDrawAPIs() const;
  virtual bool hasUIDrawables() const;
  virtual void updateDG() = 0;
  virtual bool isIndexingDirty(const MRenderItem& item);
  virtual bool isStreamDirty(const MVertexBufferDescriptor& desc);
  virtual void updateRenderItems(const MDagPath& path, MRenderItemList& list) = 0;
  virtual void populateGeometry(const MGeometryRequirements& requirements, const MRenderItemList& renderItems,
                                MGeometry& data) = 0;
  virtual void cleanUp() = 0;
  virtual bool refineSelectionPath(const MSelectionInfo& selectInfo, const MRenderItem& hitItem, MDagPath& path,
                                   MObject& geometryComponents, int& objectSelectionMask);
  virtual void updateSelectionGranularity(const MDagPath& path, MSelectionContext& selectionContext);

  MPxGeometryOverride(const MPxGeometryOverride&) = delete;
  MPxGeometryOverride& operator=(const MPxGeometryOverride&) = delete;
};

// The colours Viewport 2.0 draws a node's wires in.
class OPENMAYA_EXPORT MGeometryUtilities {
 public:
  // The active colour (0.26, 1, 0.64) when the path is selected, else the
  // dormant colour (0, 0.016, 0.376); alpha 1.
  static MColor wireframeColor(const MDagPath& path);
};

}  // namespace MHWRender
