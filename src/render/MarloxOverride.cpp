#include "render/MarloxOverride.h"

#include <maya/MGlobal.h>
#include <maya/MShaderManager.h>

#include "shell/PluginFolders.h"
#include "shell/PluginVersion.h"

namespace {

MarloxOverride* renderOverride = nullptr;

}  // namespace

MarloxOverride::MarloxOverride(const MString& name)
    : MHWRender::MRenderOverride(name), uiName_(marlox::kProductName) {}

MarloxOverride::~MarloxOverride() {
  // Not registered (Viewport 2.0 refused it) is fine: nothing to undo then.
  if (MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer()) renderer->deregisterOverride(this);
}

MHWRender::DrawAPI MarloxOverride::supportedDrawAPIs() const {
  return static_cast<MHWRender::DrawAPI>(MHWRender::kOpenGL | MHWRender::kDirectX11 |
                                         MHWRender::kOpenGLCoreProfile);
}

MString MarloxOverride::uiName() const { return uiName_; }

MHWRender::MRenderOverride* getRenderOverride() {
  if (!renderOverride) renderOverride = new MarloxOverride(kRenderOverrideName);
  return renderOverride;
}

void registerRenderOverride(MHWRender::MRenderOverride* override) {
  MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
  if (!renderer) return;
  if (!renderer->registerOverride(override))
    MGlobal::displayError(MString("Unable to register ") + marlox::kProductName + " render override.");
  if (const MHWRender::MShaderManager* shaders = renderer->getShaderManager())
    shaders->addShaderPath(pluginRootPath() + "/shaders");
}

void deleteRenderOverride() {
  delete renderOverride;
  renderOverride = nullptr;
}
