#pragma once
// A Viewport 2.0 shader: one of the manager's stock shaders, or a shade
// fragment built for a shading node, and the parameter values set on it.
// Texture parameters hold a reference to their texture. A fragment's shader
// knows its parameters and their sizes: a pointer parameter takes that many
// floats and a name it does not have is kInvalidParameter. A stock shader's
// pointer parameter takes four floats.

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
  MStatus setParameter(const MString& parameterName, bool value);

  // Whether the shader draws in the transparent pass.
  MStatus setIsTransparent(bool value);
  bool isTransparent() const { return transparent_; }

  // What was set, for the host's drawing: the stock shader's name, the float
  // values (a pointer parameter takes four floats) and the textures.
  MString stockName() const { return stockName_; }
  const std::map<std::string, std::vector<float>>& floatParameters() const { return floats_; }
  bool hasTextureParameter(const std::string& name) const { return textures_.count(name) != 0; }
  // Null when none is held (or the parameter was given none).
  const MTexture* textureParameter(const std::string& name) const;

  // The host's side, for fragment shaders: a parameter of that many floats
  // with its default value.
  void declareParameter(const std::string& name, const std::vector<float>& defaultValue);
  // The host's side, for effect files: the file and technique the instance
  // draws with, and its texture parameters (a texture given to any other
  // name is kInvalidParameter then).
  void setEffect(const std::string& file, const std::string& technique, std::vector<std::string> textures);
  const std::string& effectFile() const { return effectFile_; }
  const std::string& technique() const { return technique_; }

 private:
  MString stockName_;
  std::map<std::string, std::vector<float>> floats_;
  std::map<std::string, MTexture*> textures_;
  // Declared parameters and their sizes; empty for a stock shader.
  std::map<std::string, std::size_t> sizes_;
  bool transparent_ = false;
  std::string effectFile_;
  std::string technique_;
  std::vector<std::string> effectTextures_;
};

}  // namespace MHWRender
