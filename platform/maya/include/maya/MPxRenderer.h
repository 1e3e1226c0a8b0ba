#pragma once
// Base of a plug-in renderer that the host drives for its material viewer:
// the host builds a small scene through the translate calls between
// beginSceneUpdate and endSceneUpdate, then asks for an asynchronous render;
// the renderer sends pixels back with refresh and its progress with progress.

#include <vector>

#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>
#include <maya/MUuid.h>

namespace mayahost {
namespace detail {
struct Access;
}
}  // namespace mayahost

class OPENMAYA_EXPORT MPxRenderer {
 public:
  enum EnvironmentType { kEnvNone = 0, kEnvHDRI, kEnvSky };

  struct JobParams {
    float maxSamples = 0.0f;
  };

  struct RefreshParams {
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int left = 0;
    unsigned int right = 0;
    unsigned int bottom = 0;
    unsigned int top = 0;
    unsigned int channels = 0;
    unsigned int bytesPerChannel = 0;
    void* data = nullptr;
  };

  struct ProgressParams {
    float progress = 0.0f;
  };

  MPxRenderer();
  virtual ~MPxRenderer();

  virtual MStatus startAsync(const JobParams& params) = 0;
  virtual MStatus stopAsync() = 0;
  virtual bool isRunningAsync() = 0;
  virtual MStatus beginSceneUpdate() = 0;
  virtual MStatus translateMesh(const MUuid& id, const MObject& node) = 0;
  virtual MStatus translateLightSource(const MUuid& id, const MObject& node) = 0;
  virtual MStatus translateCamera(const MUuid& id, const MObject& node) = 0;
  virtual MStatus translateEnvironment(const MUuid& id, EnvironmentType type) = 0;
  virtual MStatus translateTransform(const MUuid& id, const MUuid& childId, const MMatrix& matrix) = 0;
  virtual MStatus translateShader(const MUuid& id, const MObject& node) = 0;
  virtual MStatus setProperty(const MUuid& id, const MString& name, bool value) = 0;
  virtual MStatus setProperty(const MUuid& id, const MString& name, int value) = 0;
  virtual MStatus setProperty(const MUuid& id, const MString& name, float value) = 0;
  virtual MStatus setProperty(const MUuid& id, const MString& name, const MString& value) = 0;
  virtual MStatus setShader(const MUuid& id, const MUuid& shaderId) = 0;
  virtual MStatus setResolution(unsigned int width, unsigned int height) = 0;
  virtual MStatus endSceneUpdate() = 0;
  virtual MStatus destroyScene() = 0;
  virtual bool isSafeToUnload() = 0;

  // Called by the renderer, from any thread: the viewer keeps the last image
  // and the last progress (the session reads them).
  void refresh(const RefreshParams& params);
  void progress(const ProgressParams& params);

 private:
  friend struct mayahost::detail::Access;
  // What the viewer was sent (thread-safe).
  unsigned int refreshCount() const;
  float lastProgress() const;
  std::vector<unsigned char> lastImage(unsigned int* width, unsigned int* height, unsigned int* channels,
                                       unsigned int* bytesPerChannel) const;
  // Forgets what was sent (the viewer shows a new material).
  void clearViewer();

  struct Viewer;
  Viewer* viewer_;
};
