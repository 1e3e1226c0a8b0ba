#pragma once
// Viewport 2.0's drawing of a DAG shape's own geometry, made by the creator
// registered for the node type's draw classification. For each draw the
// host calls updateDG, updateRenderItems and, when a stream or an index
// list is dirty (always the first time), populateGeometry.

#include <maya/MColor.h>
#include <maya/MHWGeometry.h>
// The host declares MGeometryUtilities in its own header; kept reachable from
// here until the plug-in includes that header itself.
#include <maya/MHWGeometryUtilities.h>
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

}  // namespace MHWRender
