#pragma once
// Viewport 2.0's drawing of a DAG shape through the geometry override
// registered for its type's draw classification, for tests and the host
// program; main thread only. The override is made on a shape's first draw
// and kept for the next ones (Session::reset and releaseGeometryOverrides
// delete them). Each draw runs updateDG, updateRenderItems and, when the
// override reports a dirty stream or index list (always the first time),
// populateGeometry with fresh buffers.

#include <map>
#include <string>
#include <vector>

#include <maya/MTypes.h>

namespace mayahost {

struct ViewportStream {
  std::string name;
  int semantic = 0;   // MHWRender::MGeometry::Semantic
  int dimension = 0;
  std::vector<float> data;
};

struct ViewportItem {
  std::string name;
  int type = 0;        // MHWRender::MRenderItem::RenderItemType
  int primitive = 0;   // MHWRender::MGeometry::Primitive
  int drawMode = 0;    // MHWRender::MGeometry::DrawMode bits
  bool enabled = false;
  bool hasShader = false;
  std::string shader;  // the stock shader: "solid", "solidTexture", ...
  std::map<std::string, std::vector<float>> parameters;
  // Texture parameters: the texture's file, "" when the parameter holds none.
  std::map<std::string, std::string> textures;
  std::vector<unsigned int> indices;  // of its index buffer
  bool hasIndexBuffer = false;
  // The item's own matrix, row by row; empty when it has none.
  std::vector<double> matrix;
};

struct OPENMAYA_EXPORT ViewportDraw {
  bool drawn = false;      // false: no such shape or no override for it
  bool populated = false;  // populateGeometry ran in this draw
  std::vector<ViewportItem> items;
  std::vector<ViewportStream> streams;  // of the last population
  const ViewportItem* item(const std::string& name) const;
  const ViewportStream* stream(int semantic) const;
};

OPENMAYA_EXPORT ViewportDraw drawGeometryOverride(const std::string& shapePath);
OPENMAYA_EXPORT void releaseGeometryOverrides();
// Viewport 2.0 textures alive (acquired and not yet released by everyone).
OPENMAYA_EXPORT int liveTextureCount();

}  // namespace mayahost
