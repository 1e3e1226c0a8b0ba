/*
 * Draws one sky node in Viewport 2.0 as a single line item whose geometry belongs to mesh_.
 * updateDG refreshes the mesh from the node, updateRenderItems makes the item or recolours it, and
 * populateGeometry lets the mesh fill the buffers. changed_ links these steps: a refresh that
 * reports a change raises it, isStreamDirty passes it on, and populateGeometry lowers it.
 */
#include "lights/MarloxSkyLocatorOverride.h"

#include <maya/MColor.h>
#include <maya/MDagPath.h>
#include <maya/MShaderInstance.h>
#include <maya/MShaderManager.h>

using namespace MHWRender;

namespace {
const MString kItemName("locatorMesh");
}

MPxGeometryOverride* MarloxSkyLocatorOverride::creator(const MObject& obj) {
  return new MarloxSkyLocatorOverride(obj);
}

MarloxSkyLocatorOverride::MarloxSkyLocatorOverride(const MObject& obj) : MPxGeometryOverride(obj), mesh_(obj) {}
MarloxSkyLocatorOverride::~MarloxSkyLocatorOverride() = default;

DrawAPI MarloxSkyLocatorOverride::supportedDrawAPIs() const {
  return static_cast<DrawAPI>(kOpenGL | kDirectX11 | kOpenGLCoreProfile);
}

bool MarloxSkyLocatorOverride::hasUIDrawables() const { return false; }

void MarloxSkyLocatorOverride::updateDG() {
  // Not lowered here, so a change is not lost if another refresh, finding nothing new, comes
  // before the buffers are filled.
  if (mesh_.refresh()) changed_ = true;
}

// A refresh never asks for new indices. That holds only while it moves vertices and leaves their
// order and the lines between them alone.
bool MarloxSkyLocatorOverride::isIndexingDirty(const MRenderItem&) { return false; }

bool MarloxSkyLocatorOverride::isStreamDirty(const MVertexBufferDescriptor&) { return changed_; }

void MarloxSkyLocatorOverride::updateRenderItems(const MDagPath& path, MRenderItemList& list) {
  const int index = list.indexOf(kItemName);
  MRenderItem* item = nullptr;
  if (index < 0) {
    item = MRenderItem::Create(kItemName, MRenderItem::DecorationItem, MGeometry::kLines);
    item->setDrawMode(MGeometry::kAll);
    list.append(item);
  } else {
    item = list.itemAt(index);
  }
  // No matrix is set on the item, so it is drawn with the locator's own world transform.
  if (!item) return;
  // The shader, in the node's wireframe colour, from the first frame on.
  MRenderer* renderer = MRenderer::theRenderer();
  const MShaderManager* shaders = renderer ? renderer->getShaderManager() : nullptr;
  if (MShaderInstance* shader = shaders ? shaders->getStockShader(MShaderManager::k3dSolidShader) : nullptr) {
    const MColor wire = MGeometryUtilities::wireframeColor(path);
    const float colour[4] = {wire.r, wire.g, wire.b, 1.0f};
    shader->setParameter("solidColor", colour);
    item->setShader(shader);
    shaders->releaseShader(shader);
  }
  item->enable(true);
}

void MarloxSkyLocatorOverride::populateGeometry(const MGeometryRequirements& requirements,
                                                const MRenderItemList& renderItems, MGeometry& data) {
  mesh_.populate(requirements, renderItems, data);
  changed_ = false;
}

void MarloxSkyLocatorOverride::cleanUp() {}

bool MarloxSkyLocatorOverride::refineSelectionPath(const MSelectionInfo&, const MRenderItem&, MDagPath&, MObject&,
                                                   int&) {
  return true;
}

void MarloxSkyLocatorOverride::updateSelectionGranularity(const MDagPath&, MSelectionContext&) {}
