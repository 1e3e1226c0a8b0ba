#pragma once
// The material viewer's renderer: the host's material-viewer panel drives it
// through the MPxRenderer protocol. Between beginSceneUpdate and
// endSceneUpdate the host hands over its small preview scene (one mesh, a
// camera, a few lights, an environment and the material to show); this
// renderer translates it into a render context of its own, which follows no
// host callbacks and keeps its own handles instead of the context's object
// map. Every end of a scene update starts a fresh accumulation of 100
// passes, one per render-thread cycle, each sent to the viewer with refresh;
// after the 100th it reports progress 1.0 and idles until the next update.
//
// Threads: the host calls every virtual on the main thread; the render step
// and its passes run on the render thread. The scene lock is held by the
// main thread from the beginning to the end of a scene update and by the
// render thread around each pass. The render state is atomic.
//
// Starting and stopping: stopAsync ends the posted render step (it leaves
// the render queue at its next cycle); startAsync posts a new one and starts
// the current scene's accumulation again, so a preview stopped and started
// renders its 100 passes again. A step left over from before a stop never
// renders again, even when a new one has been posted meanwhile.
//
// Lifetime: the render step does not own the renderer. It reaches it
// through a small shared record that the destructor empties, after waiting
// for a step that is running; a step that runs later finds the record empty
// and leaves the queue. So the host may delete the renderer while its step
// is still queued.
//
// Errors: nothing thrown inside an operation reaches the host. An exception
// in a host-called operation is reported (one error line) and the operation
// answers failure; an exception in a pass is reported, ends the render step
// and clears the running flag, so the next scene update starts a new step.

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <maya/MMatrix.h>
#include <maya/MMutexLock.h>
#include <maya/MObject.h>
#include <maya/MPxRenderer.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MUuid.h>

#include "context/MarloxContext.h"
#include "context/MarloxLight.h"
#include "wrapper/Camera.h"
#include "wrapper/FrameBuffer.h"
#include "wrapper/Image.h"
#include "wrapper/Light.h"
#include "wrapper/MarloxError.h"
#include "wrapper/Shader.h"
#include "wrapper/Shape.h"

class MarlMaterialViewRenderer : public MPxRenderer {
 public:
  // The name the renderer is registered under.
  static constexpr const char* kRendererName = "Tolvane Pelorin";
  // Passes per scene update.
  static constexpr int kPassesPerUpdate = 100;

  enum RenderState : int { kIdle = 0, kRender = 1, kStop = 2 };

  MarlMaterialViewRenderer();
  ~MarlMaterialViewRenderer() override;
  MarlMaterialViewRenderer(const MarlMaterialViewRenderer&) = delete;
  MarlMaterialViewRenderer& operator=(const MarlMaterialViewRenderer&) = delete;

  // Posts the render step when none is running and starts the current
  // scene's accumulation again (the job parameters are not read).
  MStatus startAsync(const JobParams& params) override;
  // Ends the render step.
  MStatus stopAsync() override;
  bool isRunningAsync() override;
  // Starts the render step when it is not running, idles it and takes the
  // scene lock until endSceneUpdate.
  MStatus beginSceneUpdate() override;
  MStatus translateMesh(const MUuid& id, const MObject& node) override;
  MStatus translateLightSource(const MUuid& id, const MObject& node) override;
  MStatus translateCamera(const MUuid& id, const MObject& node) override;
  MStatus translateEnvironment(const MUuid& id, EnvironmentType type) override;
  // Moves the camera, the mesh or a light, by the child id.
  MStatus translateTransform(const MUuid& id, const MUuid& childId, const MMatrix& matrix) override;
  MStatus translateShader(const MUuid& id, const MObject& node) override;
  MStatus setProperty(const MUuid& id, const MString& name, bool value) override;
  MStatus setProperty(const MUuid& id, const MString& name, int value) override;
  MStatus setProperty(const MUuid& id, const MString& name, float value) override;
  // The environment's "imageFile": the image-based light of the preview.
  MStatus setProperty(const MUuid& id, const MString& name, const MString& value) override;
  MStatus setShader(const MUuid& id, const MUuid& shaderId) override;
  MStatus setResolution(unsigned int width, unsigned int height) override;
  // A fresh colour frame buffer, then 100 passes; releases the scene lock.
  MStatus endSceneUpdate() override;
  MStatus destroyScene() override;
  bool isSafeToUnload() override;

  static void* creator();

  // The render-thread item's body: true keeps the item.
  bool renderStep();
  // One pass, under the scene lock: render, read, normalise, refresh.
  void renderPass();

  // The raw colour frame buffer holds sums with the accumulated weight in
  // alpha: each pixel is divided by its alpha (black where it is 0), alpha
  // becomes 1 and the rows are flipped (the viewer takes the bottom row
  // first). Both arrays hold width x height RGBA floats.
  static void normalizePixels(const float* source, float* destination, unsigned width, unsigned height);

  // The fixed transforms of the preview's fill and rim lights (row vectors).
  static MMatrix fillLightMatrix();
  static MMatrix rimLightMatrix();

  int renderState() const { return renderState_.load(); }

 private:
  struct StepControl;

  // Posts a new render step (with the scene lock held).
  void postRenderStep();
  // Sets both shaders on the mesh shape when it and the shader are valid.
  void applyShaders();
  // Attaches or detaches every translated light.
  void attachLights();
  void detachLights();
  // The environment light from an image file (converted first when it is a
  // preset of the host's).
  void setEnvironmentImage(const MString& path);
  // Reports an exception caught in a host-called operation; failure.
  MStatus reportFailure(std::exception_ptr exception);
  // Runs a host-called operation's body where renderer work runs
  // (runOnceAndWait), reporting what it throws as failure.
  template <typename Body>
  MStatus guarded(Body&& body);

  MMutexLock sceneLock_;
  std::map<std::string, TranslatedLight> lights_;
  std::map<std::string, std::string> lightNames_;
  MarloxContext context_;
  mxo::Shader shader_;
  mxo::Shader volumeShader_;
  mxo::Shape meshShape_;
  mxo::Camera camera_;
  mxo::EnvironmentLight environmentLight_;
  mxo::Image environmentImage_;
  mxo::FrameBuffer colorFrameBuffer_;
  unsigned width_ = 128;
  unsigned height_ = 128;
  // The normalised, flipped pixels sent to the viewer (RGBA floats).
  std::vector<float> pixels_;
  std::atomic<bool> running_{false};
  int passCounter_ = 1;
  std::atomic<int> renderState_{kIdle};
  MUuid cameraId_;
  MUuid meshId_;
  MUuid environmentId_;

  // Whether this renderer holds the scene lock for an open scene update.
  bool updateOpen_ = false;
  // What the posted render step reaches the renderer through.
  std::shared_ptr<StepControl> control_;
  // Reports the errors of the passes.
  MarloxError error_;
};
