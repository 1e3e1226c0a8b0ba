/*
 * Keeps the registry of render overrides and finds effect files for shaders. Both live in the
 * shared state that ui() returns: overrides are added, found and removed through MRenderer, while
 * MShaderManager fills a list of folders that getEffectsFileShader later searches. A folder must
 * therefore be added before a shader in it is asked for. The base MRenderOverride does nothing and
 * offers no operations, so a subclass supplies the drawing.
 */
#include <maya/MShaderManager.h>
#include <maya/MViewport2Renderer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "internal/Ui.h"

using namespace mayahost::detail;

namespace MHWRender {

MRenderOverride::MRenderOverride(const MString& name) : name_(name) {}

MRenderOverride::~MRenderOverride() = default;

DrawAPI MRenderOverride::supportedDrawAPIs() const { return kOpenGL; }

MString MRenderOverride::uiName() const { return name_; }

MStatus MRenderOverride::setup(const MString&) { return MS::kSuccess; }
MStatus MRenderOverride::cleanup() { return MS::kSuccess; }
// False here means there is nothing to iterate, which agrees with the null operation and the false
// below.
bool MRenderOverride::startOperationIterator() { return false; }
MRenderOperation* MRenderOverride::renderOperation() { return nullptr; }
bool MRenderOverride::nextRenderOperation() { return false; }

void MClearOperation::setClearColor(const float value[4]) { std::copy(value, value + 4, color_); }
void MClearOperation::setClearColor2(const float value[4]) { std::copy(value, value + 4, color2_); }

MStatus MRenderer::outputTargetSize(unsigned int& width, unsigned int& height) const {
  const UiState& s = ui();
  // No panel is being drawn, so there is no size to give; width and height are left untouched.
  if (s.drawingPanel.empty()) return MS::kFailure;
  width = s.drawingWidth;
  height = s.drawingHeight;
  return MS::kSuccess;
}

MRenderer* MRenderer::theRenderer(bool) {
  // Tested before the static below, so batch mode gets null on every call and creates no renderer.
  // Callers must check for null.
  if (host().mode == MGlobal::kBatch) return nullptr;
  static MRenderer* renderer = new MRenderer();
  return renderer;
}

MStatus MRenderer::registerOverride(const MRenderOverride* override) {
  if (!override || override->name().isEmpty()) return MS::kFailure;
  auto& overrides = ui().renderOverrides;
  // Both the object and its name must be new, since findRenderOverride looks up by name and
  // deregisterOverride by address.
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
    // The pointers are compared but not followed, so null or an unregistered override simply ends
    // in kFailure.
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
  // Adding a folder twice succeeds without a second entry. The order of adding is the order of the
  // search.
  if (std::find(paths.begin(), paths.end(), path.str()) == paths.end()) paths.push_back(path.str());
  return MS::kSuccess;
}

namespace {

// An effect file's declarations that the stand-in reads: its texture
// parameters ("uniform texture2D name") and techniques ("technique name").
struct EffectFile {
  std::vector<std::string> textures;
  std::vector<std::string> techniques;
};

bool readEffectFile(const std::filesystem::path& path, EffectFile& out) {
  std::ifstream in(path);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  // Group 1 captures the name. The leading \b keeps a longer word that merely ends in the keyword
  // from matching. Being static, the pattern is compiled once.
  static const std::regex texture(R"(\buniform\s+texture2D\s+([A-Za-z_][A-Za-z0-9_]*))");
  static const std::regex technique(R"(\btechnique\s+([A-Za-z_][A-Za-z0-9_]*))");
  for (std::sregex_iterator it(source.begin(), source.end(), texture), end; it != end; ++it)
    out.textures.push_back((*it)[1]);
  for (std::sregex_iterator it(source.begin(), source.end(), technique), end; it != end; ++it)
    out.techniques.push_back((*it)[1]);
  return true;
}

}  // namespace

MShaderInstance* MShaderManager::getEffectsFileShader(const MString& effectsFileName, const MString& techniqueName,
                                                      const MShaderCompileMacro*, unsigned int, bool, void*,
                                                      void*) const {
  if (effectsFileName.isEmpty()) return nullptr;
  for (const std::string& folder : ui().shaderPaths) {
    // The name with the extension goes first: "toon" in folder "fx" tries "fx/toon.ogsfx", then
    // "fx/toon".
    for (const std::string& name : {effectsFileName.str() + ".ogsfx", effectsFileName.str()}) {
      const std::filesystem::path path = std::filesystem::path(folder) / name;
      std::error_code ec;
      // The error_code form reports a missing folder as false instead of throwing.
      if (!std::filesystem::is_regular_file(path, ec)) continue;
      EffectFile effect;
      // The first file that exists decides. If it cannot be read or has no technique, the result
      // is null and later folders are not tried.
      if (!readEffectFile(path, effect) || effect.techniques.empty()) return nullptr;
      std::string technique = techniqueName.str();
      // An empty technique name picks the first technique declared in the file.
      if (technique.empty()) technique = effect.techniques.front();
      if (std::find(effect.techniques.begin(), effect.techniques.end(), technique) == effect.techniques.end())
        return nullptr;
      // Each call makes a new instance, and this function keeps no pointer to it.
      auto* shader = new MShaderInstance(effectsFileName);
      shader->setEffect(path.string(), technique, effect.textures);
      return shader;
    }
  }
  return nullptr;
}

}  // namespace MHWRender
