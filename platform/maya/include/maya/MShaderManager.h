#pragma once
// Viewport 2.0's shader manager: where effect files are looked for.

#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

namespace MHWRender {

class OPENMAYA_EXPORT MShaderManager {
 public:
  // Adds a folder to the effect search path (once); kFailure for "".
  MStatus addShaderPath(const MString& path) const;

 private:
  friend class MRenderer;
  MShaderManager() = default;
};

}  // namespace MHWRender
