#pragma once
// Viewport 2.0's textures. A texture is shared: the manager hands it out
// with one reference, a shader parameter holding it takes another, and it
// goes when the last one is released. Images load from existing, non-empty
// regular files only.

#include <maya/MString.h>
#include <maya/MTypes.h>

namespace MHWRender {

class OPENMAYA_EXPORT MTexture {
 public:
  // The file the texture was loaded from.
  MString name() const { return name_; }
  // The OpenGL name of the texture: none here (no drawing context).
  void* resourceHandle() const { return nullptr; }

  // Reference counting, for the manager and shader parameters.
  void addRef();
  void release();
  int references() const { return references_; }

  MTexture(const MTexture&) = delete;
  MTexture& operator=(const MTexture&) = delete;

 private:
  friend class MTextureManager;
  explicit MTexture(const MString& name) : name_(name) {}
  ~MTexture() = default;
  MString name_;
  int references_ = 1;
};

struct MTextureAssignment {
  MTexture* texture = nullptr;
};

class OPENMAYA_EXPORT MTextureManager {
 public:
  // Null when the file cannot be loaded.
  MTexture* acquireTexture(const MString& filePath, const MString& contextNodeFullName, int mipmapLevels = 0,
                           bool useExposureControl = true, const MString& layerName = MString(),
                           int alphaChannelIdx = -1);
  void releaseTexture(MTexture* texture) const;

  MTextureManager(const MTextureManager&) = delete;
  MTextureManager& operator=(const MTextureManager&) = delete;

 private:
  friend class MRenderer;
  MTextureManager() = default;
};

}  // namespace MHWRender
