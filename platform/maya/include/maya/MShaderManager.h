#pragma once
// Viewport 2.0's shader manager: where effect files are looked for.

#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

namespace MHWRender {

class MShaderInstance;

class OPENMAYA_EXPORT MShaderManager {
 public:
  enum MStockShader {
    k3dSolidShader,
    k3dBlinnShader,
    k3dDefaultMaterialShader,
    k3dSolidTextureShader,
    k3dFatPointShader,
    k3dColorLookupFragmentShader,
    k3dShadowerShader,
    k3dFloatNumericShader
  };
  // A new instance of a stock shader, released with releaseShader.
  MShaderInstance* getStockShader(MStockShader shaderId, void* preCb = nullptr, void* postCb = nullptr) const;
  void releaseShader(MShaderInstance* shader) const;

  // Adds a folder to the effect search path (once); kFailure for "".
  MStatus addShaderPath(const MString& path) const;

 private:
  friend class MRenderer;
  MShaderManager() = default;
};

}  // namespace MHWRender

// The host declares MShaderInstance in this header; the stand-in keeps it in
// MShaderInstance.h, included here so that code written for the host finds it.
#include <maya/MShaderInstance.h>
