#pragma once
// A Viewport 2.0 shader: one of the manager's stock shaders and the
// parameter values set on it. Texture parameters hold a reference to their
// texture.

#include <map>
#include <string>
#include <vector>

#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTextureManager.h>
#include <maya/MTypes.h>

namespace MHWRender {

class OPENMAYA_EXPORT MShaderInstance {
 public:
  explicit MShaderInstance(const MString& stockName) : stockName_(stockName) {}
  MShaderInstance(const MShaderInstance& other);
  MShaderInstance& operator=(const MShaderInstance&) = delete;
  ~MShaderInstance();

  // The parameter's values; kInvalidParameter for an empty name.
  MStatus setParameter(const MString& parameterName, const float* value);
  MStatus setParameter(const MString& parameterName, float value);
  MStatus setParameter(const MString& parameterName, MTextureAssignment& textureAssignment);

  // What was set, for the host's drawing: the stock shader's name, the float
  // values (a pointer parameter takes four floats) and the textures.
  MString stockName() const { return stockName_; }
  const std::map<std::string, std::vector<float>>& floatParameters() const { return floats_; }
  bool hasTextureParameter(const std::string& name) const { return textures_.count(name) != 0; }
  // Null when none is held (or the parameter was given none).
  const MTexture* textureParameter(const std::string& name) const;

 private:
  MString stockName_;
  std::map<std::string, std::vector<float>> floats_;
  std::map<std::string, MTexture*> textures_;
};

}  // namespace MHWRender
