/*
 * Runs geometry overrides the way a viewport would and returns what they produced as plain data. A
 * draw resolves the shape's path, finds or creates the override for its node through the
 * registered draw classifications, calls the override's update, populate and cleanup steps in
 * order, then reads the streams and render items into a ViewportDraw. Overrides, their items and
 * their geometry stay in one static list between draws, so geometry is filled again only when the
 * override reports it dirty. The release and reset functions empty that list.
 */
#include <mayahost/Viewport.h>

#include <memory>

#include <maya/MDagPath.h>
#include <maya/MDrawRegistry.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MHWGeometry.h>
#include <maya/MPxGeometryOverride.h>
#include <maya/MRenderItem.h>
#include <maya/MSelectionList.h>
#include <maya/MShaderInstance.h>

#include "internal/Ui.h"
#include "internal/Textures.h"
#include "internal/Viewport.h"

using namespace mayahost::detail;
using namespace MHWRender;

namespace {

// One live override, kept per node, so instances of a shape share it. Members are destroyed in
// reverse order: the geometry and the items go before the override object that filled them.
struct OverrideRec {
  MObject node;
  std::string path;
  void* creator = nullptr;
  std::unique_ptr<MPxGeometryOverride> object;
  std::unique_ptr<MRenderItemList> items;
  std::unique_ptr<MGeometry> geometry;
  bool populatedOnce = false;
};

std::vector<OverrideRec>& overrides() {
  static std::vector<OverrideRec> list;
  return list;
}

// The geometry creator of the first drawdb part of a classification.
MDrawRegistry::GeometryOverrideCreator creatorFor(const std::string& classification) {
  size_t start = 0;
  // Tries the ':'-separated parts from left to right. For "a:b", part "a" spans 0 to 1, start
  // moves to 2, part "b" ends at 3, and start 4 ends the loop.
  while (start <= classification.size()) {
    size_t end = classification.find(':', start);
    if (end == std::string::npos) end = classification.size();
    const std::string part = classification.substr(start, end - start);
    for (const auto& d : ui().drawOverrides)
      if (d.entry.kind == "geometry" && d.entry.classification == part)
        return reinterpret_cast<MDrawRegistry::GeometryOverrideCreator>(d.creator);
    start = end + 1;
  }
  return nullptr;
}

// What the items' shaders read: positions always, texture coordinates for
// the textured stock shader.
MGeometryRequirements requirementsOf(const MRenderItemList& list) {
  MGeometryRequirements r;
  r.vertexRequirements().append(MVertexBufferDescriptor("", MGeometry::kPosition, MGeometry::kFloat, 3));
  for (int i = 0; i < list.length(); ++i) {
    const MShaderInstance* s = list.itemAt(i)->getShader();
    if (s && s->stockName() == "solidTexture") {
      r.vertexRequirements().append(MVertexBufferDescriptor("", MGeometry::kTexture, MGeometry::kFloat, 2));
      // One texture coordinate stream serves every textured item, so the first match is enough.
      break;
    }
  }
  return r;
}

}  // namespace

namespace mayahost {

namespace detail {
// Overrides go first: destroying their items runs the shader destructors, which still call
// release() on their textures.
void resetViewport() {
  overrides().clear();
  resetShadingViewport();
  resetTextures();
}

// Erasing a record runs the override's own destructor, so this must be called while the code that
// supplied the creator is still loaded.
void releaseOverridesOf(void* creator) {
  auto& all = overrides();
  for (auto it = all.begin(); it != all.end();)
    it = it->creator == creator ? all.erase(it) : it + 1;
}
}  // namespace detail

// The pointer points into items and is valid only until that vector changes.
const ViewportItem* ViewportDraw::item(const std::string& name) const {
  for (const auto& i : items)
    if (i.name == name) return &i;
  return nullptr;
}

const ViewportStream* ViewportDraw::stream(int semantic) const {
  for (const auto& s : streams)
    if (s.semantic == semantic) return &s;
  return nullptr;
}

ViewportDraw drawGeometryOverride(const std::string& shapePath) {
  ViewportDraw result;
  MSelectionList list;
  MDagPath path;
  if (!list.add(MString(shapePath.c_str())) || !list.getDagPath(0, path)) return result;
  const MObject node = path.node();
  auto& all = overrides();
  OverrideRec* rec = nullptr;
  // Compares nodes rather than path strings, so a renamed shape keeps its override.
  for (auto& o : all)
    if (o.node == node) rec = &o;
  if (!rec) {
    const MString type = MFnDependencyNode(node).typeName();
    auto creator = creatorFor(MFnDependencyNode::classification(type).str());
    if (!creator) return result;
    OverrideRec fresh;
    fresh.node = node;
    fresh.path = shapePath;
    fresh.creator = reinterpret_cast<void*>(creator);
    fresh.object.reset(creator(node));
    // A creator that returns null leaves no record behind, so the next draw asks it again.
    if (!fresh.object) return result;
    fresh.items = std::make_unique<MRenderItemList>();
    fresh.geometry = std::make_unique<MGeometry>();
    all.push_back(std::move(fresh));
    // Taken after the push, since growing the vector may move the records.
    rec = &all.back();
  }
  MPxGeometryOverride& o = *rec->object;
  o.updateDG();
  o.updateRenderItems(path, *rec->items);
  const MGeometryRequirements req = requirementsOf(*rec->items);
  // A new override is populated without being asked. Otherwise the first dirty stream or item
  // settles it and the remaining ones are not queried.
  bool dirty = !rec->populatedOnce;
  for (int i = 0; i < req.vertexRequirements().length() && !dirty; ++i) {
    MVertexBufferDescriptor d;
    req.vertexRequirements().getDescriptor(i, d);
    dirty = o.isStreamDirty(d);
  }
  for (int i = 0; i < rec->items->length() && !dirty; ++i) dirty = o.isIndexingDirty(*rec->items->itemAt(i));
  if (dirty) {
    rec->geometry->clear();
    // The items hold bare pointers to index buffers that clear() has just destroyed. They are
    // unset here in case populateGeometry does not associate every item again.
    for (int i = 0; i < rec->items->length(); ++i) rec->items->itemAt(i)->associateWithIndexBuffer(nullptr);
    o.populateGeometry(req, *rec->items, *rec->geometry);
    rec->populatedOnce = true;
    result.populated = true;
  }
  o.cleanUp();
  result.drawn = true;
  // After a draw that populated nothing, these are the buffers kept from the last populate.
  for (int i = 0; i < rec->geometry->vertexBufferCount(); ++i) {
    const MVertexBuffer* b = rec->geometry->vertexBuffer(i);
    result.streams.push_back({b->descriptor().name().str(), b->descriptor().semantic(), b->descriptor().dimension(),
                              b->floats()});
  }
  for (int i = 0; i < rec->items->length(); ++i) {
    const MRenderItem* it = rec->items->itemAt(i);
    ViewportItem v;
    v.name = it->name().str();
    v.type = it->type();
    v.primitive = it->primitive();
    v.drawMode = it->drawMode();
    v.enabled = it->isEnabled();
    if (const MShaderInstance* s = it->getShader()) {
      v.hasShader = true;
      v.shader = s->stockName().str();
      v.parameters = s->floatParameters();
      for (const char* name : {"map"})
        if (s->hasTextureParameter(name)) {
          const MTexture* t = s->textureParameter(name);
          // An empty name marks a texture parameter that was set to no texture.
          v.textures[name] = t ? t->name().str() : std::string();
        }
    }
    // Sixteen values, row by row; an item without a matrix leaves the vector empty.
    if (const MMatrix* m = it->getMatrix())
      for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) v.matrix.push_back((*m)(r, c));
    if (const MIndexBuffer* b = it->indexBuffer()) {
      v.hasIndexBuffer = true;
      v.indices = b->indices();
    }
    result.items.push_back(std::move(v));
  }
  return result;
}

// The next draw of a shape creates its override anew and populates it from the start.
void releaseGeometryOverrides() { overrides().clear(); }

int liveTextureCount() { return liveTextures.load(); }

}  // namespace mayahost
