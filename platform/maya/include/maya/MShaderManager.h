#pragma once
// Viewport 2.0's shader manager: where effect files are looked for.

#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

namespace MHWRender {

class MShaderInstance;

struct MShaderCompileMacro {
  MString mName;
  MString mDefinition;
};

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

  // A new instance of the effect file's technique ("" for its first one),
  // released with releaseShader. The file is found by its name, with or
  // without the extension ".ogsfx", in the folders of the effect search
  // path in order. Null when no folder has it, it declares no technique, or
  // the technique is not declared. The instance takes the file's texture
  // parameters ("uniform texture2D name;").
  MShaderInstance* getEffectsFileShader(const MString& effectsFileName, const MString& techniqueName,
                                        const MShaderCompileMacro* macros = nullptr, unsigned int numberOfMacros = 0,
                                        bool useEffectCache = true, void* preCb = nullptr,
                                        void* postCb = nullptr) const;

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
