#include <maya/MShaderManager.h>
#include <maya/MViewport2Renderer.h>

#include <algorithm>

#include "internal/Ui.h"

using namespace mayahost::detail;

namespace MHWRender {

MRenderOverride::MRenderOverride(const MString& name) : name_(name) {}

MRenderOverride::~MRenderOverride() = default;

DrawAPI MRenderOverride::supportedDrawAPIs() const { return kOpenGL; }

MString MRenderOverride::uiName() const { return name_; }

MRenderer* MRenderer::theRenderer(bool) {
  if (host().mode == MGlobal::kBatch) return nullptr;
  static MRenderer* renderer = new MRenderer();
  return renderer;
}

MStatus MRenderer::registerOverride(const MRenderOverride* override) {
  if (!override || override->name().isEmpty()) return MS::kFailure;
  auto& overrides = ui().renderOverrides;
  for (const auto& r : overrides)
    if (r.object == override || r.name == override->name().str()) return MS::kFailure;
  // The override's class lives in the module that made it: its first word
  // is the address of its virtual table.
  const void* vtable = *reinterpret_cast<void* const*>(override);
  overrides.push_back({override, override->name().str(), registeringPlugin(host(), vtable)});
  return MS::kSuccess;
}

MStatus MRenderer::deregisterOverride(const MRenderOverride* override) {
  auto& overrides = ui().renderOverrides;
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    if (it->object != override) continue;
    overrides.erase(it);
    return MS::kSuccess;
  }
  return MS::kFailure;
}

const MRenderOverride* MRenderer::findRenderOverride(const MString& name) {
  for (const auto& r : ui().renderOverrides)
    if (r.name == name.str()) return r.object;
  return nullptr;
}

const MShaderManager* MRenderer::getShaderManager() const {
  static MShaderManager* manager = new MShaderManager();
  return manager;
}

MStatus MShaderManager::addShaderPath(const MString& path) const {
  if (path.isEmpty()) return MS::kFailure;
  auto& paths = ui().shaderPaths;
  if (std::find(paths.begin(), paths.end(), path.str()) == paths.end()) paths.push_back(path.str());
  return MS::kSuccess;
}

}  // namespace MHWRender
