/*
 * Keeps a small preview scene in its own render context and renders it progressively for the
 * viewer. The translate calls, setProperty and endSceneUpdate run their context work through
 * runOnceAndWait, while a posted step loops through renderStep and renderPass. Three things tie
 * the two sides together: the recursive scene lock, held by an open update and around a pass; the
 * atomic render state, which tells the step to render, idle or leave; and the StepControl record,
 * whose generation and owner decide whether a queued step may still touch the renderer. Handles
 * and ids stored by one translate call are used by later ones, so transforms follow the nodes they
 * place.
 */
#include "render/MarlMaterialViewRenderer.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include <maya/MFileObject.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <OpenImageIO/imageio.h>

#include <TolvanePelorin/qel.h>

#include "context/CameraTranslation.h"
#include "context/LightTranslation.h"
#include "context/MeshTranslator.h"
#include "shell/MarloxThread.h"
#include "shell/PluginFolders.h"
#include "shell/RenderDevices.h"
#include "wrapper/Context.h"
#include "wrapper/Scene.h"

using Galvor::MarloxThread;

namespace {

// Four 32-bit floats make 16 bytes a pixel. renderPass sizes its read buffer by this layout, so
// the two must change together.
constexpr qel_framebuffer_format kColorFormat{4, QEL_COMPONENT_TYPE_FLOAT32};
// Centimetres (the host's unit) to metres.
constexpr double kUnitScale = 0.01;

// The preview's fixed fill and rim lights, row by row (row vectors).
constexpr float kFillLight[4][4] = {
    {0.0239026f, 0.0f, 0.999714f, 0.0f},
    {0.0336134f, 0.999435f, -0.000803678f, 0.0f},
    {0.999149f, -0.033623002f, -0.0238891f, 0.0f},
    {3.91f, 0.843f, -3.061f, 1.0f},
};
constexpr float kRimLight[4][4] = {
    {0.569934f, 0.0f, -0.82169f, 0.0f},
    {0.15007f, -0.983181f, 0.10409f, 0.0f},
    {0.80787027f, 0.18263505f, 0.56034815f, 0.0f},
    {-1.339f, 3.744f, 6.811f, 1.0f},
};

// Widens each float to the double that MMatrix stores. Rows stay rows, so the translation remains
// in the fourth row, as the host's row-vector convention expects.
MMatrix matrixOf(const float rows[4][4]) {
  MMatrix m;
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) m[r][c] = static_cast<double>(rows[r][c]);
  return m;
}

// The matrix times the centimetre-to-metre scale, as sixteen floats.
void scaledFloats(const MMatrix& m, float out[4][4]) { unitScaled(m, kUnitScale).get(out); }

// Holds the recursive scene lock for a scope.
class SceneLockGuard {
 public:
  // Since the lock is recursive, a guard may be taken on a thread that already holds it for an
  // open update. The destructor releases this one level on every way out, exceptions included.
  explicit SceneLockGuard(MMutexLock& lock) : lock_(lock) { lock_.lock(); }
  ~SceneLockGuard() { lock_.unlock(); }
  SceneLockGuard(const SceneLockGuard&) = delete;
  SceneLockGuard& operator=(const SceneLockGuard&) = delete;

 private:
  MMutexLock& lock_;
};

// Converts an image file into a 32-bit float copy at the target path,
// through a temporary file beside it that is moved into place only when the
// whole image was written. False (nothing left at the target) on failure.
bool convertToFloatImage(const std::string& source, const std::string& target) {
  std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(source);
  if (!input) {
    OIIO::geterror();
    return false;
  }
  // The writer is chosen by the target's extension, not by the temporary name, whose added ".part"
  // would hide the format.
  std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(target);
  if (!output) {
    OIIO::geterror();
    input->close();
    return false;
  }
  // The copy keeps the source's size, channels and metadata; only the stored sample type changes
  // to float.
  OIIO::ImageSpec spec = input->spec();
  spec.set_format(OIIO::TypeDesc::FLOAT);
  const std::string partial = target + ".part";
  bool written = output->open(partial, spec) && output->copy_image(input.get());
  // The close comes first in the expression so that it runs even after a failed write. A failing
  // close also counts as a failed write, because buffered data may only reach the disk there.
  written = output->close() && written;
  input->close();
  std::error_code ec;
  // The file takes its final name only here, so a target that exists can be taken by
  // setEnvironmentImage as a finished conversion.
  if (written) std::filesystem::rename(partial, target, ec);
  if (!written || ec) {
    std::filesystem::remove(partial, ec);
    return false;
  }
  return true;
}

}  // namespace

// What a posted render step reaches its renderer through.
struct MarlMaterialViewRenderer::StepControl {
  // Guards owner, generation and busy. Where it is taken together with the scene lock, the scene
  // lock comes first.
  std::mutex mutex;
  std::condition_variable stepDone;
  MarlMaterialViewRenderer* owner = nullptr;  // null once the renderer is gone
  unsigned generation = 0;                    // the current step's; a stop moves it on
  bool busy = false;                          // a step is running
};

MarlMaterialViewRenderer::MarlMaterialViewRenderer() : control_(std::make_shared<StepControl>()) {
  control_->owner = this;
  // Callbacks are switched off before the context is initialized, since this renderer gets its
  // changes through the translate calls instead.
  context_.setCallbacksDisabled(true);
  context_.initializeWithFlags(deviceCreationFlags(), true, false);
}

MarlMaterialViewRenderer::~MarlMaterialViewRenderer() {
  // A scene update left open: the render step would wait for it forever.
  if (updateOpen_) {
    updateOpen_ = false;
    sceneLock_.unlock();
  }
  {
    std::unique_lock<std::mutex> lock(control_->mutex);
    // From here a queued step that has not begun finds no owner and leaves the queue. One that has
    // already set busy still uses this object, so the wait below must finish before any member is
    // torn down.
    control_->owner = nullptr;
    control_->stepDone.wait(lock, [this] { return !control_->busy; });
  }
  // Handles are released here while context_ still exists. This matters for lights_, which is
  // declared ahead of context_ and would otherwise be destroyed after it.
  colorFrameBuffer_.reset();
  context_.cleanScene();
  pixels_.clear();
  pixels_.shrink_to_fit();
  environmentImage_.reset();
  environmentLight_.reset();
  camera_.reset();
  meshShape_.reset();
  volumeShader_.reset();
  shader_.reset();
  lights_.clear();
  lightNames_.clear();
}

void* MarlMaterialViewRenderer::creator() { return new MarlMaterialViewRenderer(); }

MStatus MarlMaterialViewRenderer::reportFailure(std::exception_ptr exception) {
  // Constructing the temporary does the reporting. The false asks for an error line rather than
  // the dialog that the IPR command requests with true.
  MarloxError(exception, false);
  return MS::kFailure;
}

template <typename Body>
MStatus MarlMaterialViewRenderer::guarded(Body&& body) {
  // The bodies capture the caller's arguments and locals by reference. That holds only because the
  // call waits for the body to finish; a posted item without the wait would outlive them.
  try {
    return MarloxThread::runOnceAndWait<MStatus>(std::forward<Body>(body));
  } catch (...) {
    return reportFailure(std::current_exception());
  }
}

// ---- Starting and stopping ---------------------------------------------------------------

void MarlMaterialViewRenderer::postRenderStep() {
  unsigned generation = 0;
  {
    std::lock_guard<std::mutex> lock(control_->mutex);
    // Each post takes a new number, which also retires any earlier step. For example, a step
    // posted as 1 is stopped, moving the number to 2, and a restart posts 3; the old step then
    // compares 1 with 3 and leaves.
    generation = ++control_->generation;
  }
  // The step holds its own reference to the record, not to the renderer, so the record is still
  // there to be checked after the renderer has been deleted.
  std::shared_ptr<StepControl> control = control_;
  MarloxThread::postToRenderThread([control, generation] {
    MarlMaterialViewRenderer* owner = nullptr;
    {
      std::lock_guard<std::mutex> lock(control->mutex);
      if (!control->owner || control->generation != generation) return false;
      owner = control->owner;
      // The busy flag, not the mutex, protects the owner while the step runs. Holding the mutex
      // across renderStep would take it before the scene lock, while stopAsync and startAsync take
      // them the other way round, and the two threads could deadlock.
      control->busy = true;
    }
    bool keep = false;
    try {
      keep = owner->renderStep();
    } catch (...) {
      // Nothing may leave the lambda before busy is cleared, or the destructor would wait forever.
      keep = false;
    }
    {
      std::lock_guard<std::mutex> lock(control->mutex);
      control->busy = false;
    }
    // Once busy is false the renderer may be destroyed at any moment, so only the shared record
    // and locals are used from here on.
    control->stepDone.notify_all();
    return keep;
  });
}

MStatus MarlMaterialViewRenderer::startAsync(const JobParams&) {
  SceneLockGuard lock(sceneLock_);
  if (running_.load()) return MS::kSuccess;
  // A stopped preview starts its scene's accumulation again.
  passCounter_ = 1;
  bool hasFrame = false;
  // Before the first completed update there is no frame buffer, so hasFrame stays false and the
  // step starts idle.
  if (colorFrameBuffer_.isValid()) {
    hasFrame = checkStatus(qelFrameBufferClear(colorFrameBuffer_.getHandle()));
  }
  // The state is set before the step is posted: a kStop left by stopAsync would make the new step
  // leave at its first cycle. During an open update it is kIdle, and endSceneUpdate switches it to
  // kRender.
  renderState_.exchange(hasFrame && !updateOpen_ ? kRender : kIdle);
  postRenderStep();
  // Still under the scene lock, which a pass needs. A failing pass can therefore clear the flag
  // only after this line, and its false is not overwritten.
  running_.store(true);
  return MS::kSuccess;
}

MStatus MarlMaterialViewRenderer::stopAsync() {
  // Set before waiting for the lock, so that a step about to render sees it and skips the pass.
  // Taking the lock then waits for a pass already in progress.
  renderState_.exchange(kStop);
  SceneLockGuard lock(sceneLock_);
  running_.store(false);
  // The posted step ends at its next cycle, even when a new one is posted
  // before it gets there.
  std::lock_guard<std::mutex> controlLock(control_->mutex);
  // The state alone is not enough: a pass that was running may finish its accumulation and replace
  // kStop with kIdle. The changed generation ends the step even then.
  ++control_->generation;
  return MS::kSuccess;
}

bool MarlMaterialViewRenderer::isRunningAsync() { return running_.load(); }

// ---- The scene update ----------------------------------------------------------------------

MStatus MarlMaterialViewRenderer::beginSceneUpdate() {
  // The lock first: a step started here stays idle until the update ends.
  if (!updateOpen_) {
    // Taken once per update however often begin is called, because endSceneUpdate gives back a
    // single level. It stays held after this method returns, so begin and end must run on the same
    // thread.
    sceneLock_.lock();
    updateOpen_ = true;
  }
  if (!isRunningAsync()) startAsync(JobParams());
  // Needed for a step that was already running, where startAsync was not called and the state may
  // still be kRender.
  renderState_.exchange(kIdle);
  return MS::kSuccess;
}

MStatus MarlMaterialViewRenderer::endSceneUpdate() {
  // During an open update this is the second level of the lock: begin holds one, this guard makes
  // two, the unlock near the end leaves one, and returning leaves none.
  SceneLockGuard lock(sceneLock_);
  MStatus status = MS::kSuccess;
  try {
    status = MarloxThread::runOnceAndWait<MStatus>([this] {
      // The buffer is rebuilt at each update, which picks up a new resolution and discards samples
      // of the old scene. With a zero width or height none is made, and the state below becomes
      // kIdle.
      colorFrameBuffer_.reset();
      const mxo::Context context = context_.getContext();
      if (context.isValid() && width_ > 0 && height_ > 0) {
        colorFrameBuffer_ = mxo::FrameBuffer(context, width_, height_, kColorFormat);
        checkStatus(qelFrameBufferClear(colorFrameBuffer_.getHandle()));
        // Directs the context's colour output into the new buffer; without this, renderPass would
        // read a buffer that no pass fills.
        checkStatus(qelContextSetAOV(context.getHandle(), QEL_AOV_COLOR, colorFrameBuffer_.getHandle()));
      }
      return MStatus(MS::kSuccess);
    });
  } catch (...) {
    // A buffer that was created but not fully set up is dropped, so the validity test below
    // chooses kIdle rather than rendering into it.
    colorFrameBuffer_.reset();
    status = reportFailure(std::current_exception());
  }
  passCounter_ = 1;
  // Without a frame buffer there is nothing to render until the next update.
  renderState_.exchange(colorFrameBuffer_.isValid() ? kRender : kIdle);
  if (updateOpen_) {
    updateOpen_ = false;
    sceneLock_.unlock();
  }
  return status;
}

// Releases nothing: the translated handles stay until a later translate call replaces them or the
// destructor runs.
MStatus MarlMaterialViewRenderer::destroyScene() { return MS::kSuccess; }

bool MarlMaterialViewRenderer::isSafeToUnload() { return true; }

MStatus MarlMaterialViewRenderer::setResolution(unsigned int width, unsigned int height) {
  SceneLockGuard lock(sceneLock_);
  width_ = width;
  height_ = height;
  // The product is formed in size_t so that large sizes do not wrap in 32 bits. At 128 x 128 it
  // gives 65,536 floats. The frame buffer itself changes size only in endSceneUpdate.
  pixels_.assign(static_cast<std::size_t>(width) * height * 4, 0.0f);
  return MS::kSuccess;
}

// ---- Translation ---------------------------------------------------------------------------

void MarlMaterialViewRenderer::applyShaders() {
  // Called after a mesh, a shader or an assignment arrives, so the host may send mesh and shader
  // in either order: the first call finds one missing and returns, and the second makes the
  // assignment.
  if (!meshShape_.isValid() || !shader_.isValid()) return;
  meshShape_.setShader(shader_);
  meshShape_.setVolumeShader(volumeShader_);
}

MStatus MarlMaterialViewRenderer::translateMesh(const MUuid& id, const MObject& node) {
  return guarded(
      [&] {
        const mxo::Scene scene = context_.getScene();
        // The old shape must be detached while its handle is still held; after the reset there
        // would be nothing left to detach it by.
        if (meshShape_.isValid()) scene.detachShape(meshShape_);
        meshShape_.reset();
        std::vector<mxo::Shape> shapes = translateMeshShapes(context_.getContext(), node);
        if (!shapes.empty()) {
          // Only the first translated shape is shown. A node that gives none leaves the preview
          // without a mesh, and translateTransform then skips it.
          meshShape_ = shapes.front();
          if (meshShape_.isValid()) scene.attachShape(meshShape_);
        }
        applyShaders();
        meshId_ = id;
        return MStatus(MS::kSuccess);
      });
}

MStatus MarlMaterialViewRenderer::translateShader(const MUuid&, const MObject& node) {
  return guarded(
      [&] {
        // Both handles are kept in members, so they also reach a mesh that is translated later.
        shader_ = context_.getShader(node, false);
        volumeShader_ = context_.getVolumeShader(node, false);
        applyShaders();
        return MStatus(MS::kSuccess);
      });
}

MStatus MarlMaterialViewRenderer::setShader(const MUuid&, const MUuid&) {
  return guarded(
      [&] {
        // The ids are not needed, since the renderer keeps just one mesh and one surface and
        // volume shader pair.
        applyShaders();
        return MStatus(MS::kSuccess);
      });
}

MStatus MarlMaterialViewRenderer::translateCamera(const MUuid& id, const MObject& node) {
  return guarded(
      [&] {
        // The id is remembered because the camera is translated here with an identity matrix; its
        // real placement arrives in translateTransform as a child id.
        cameraId_ = id;
        camera_ = context_.getContext().createCamera();
        context_.getScene().setCamera(camera_);
        ::translateCamera(camera_, node, MMatrix(), true, 0.0f, false, 0);
        return MStatus(MS::kSuccess);
      });
}

MStatus MarlMaterialViewRenderer::translateEnvironment(const MUuid& id, EnvironmentType) {
  // Only the id is kept. The image arrives later through setProperty, which compares against it.
  environmentId_ = id;
  return MS::kSuccess;
}

MStatus MarlMaterialViewRenderer::translateLightSource(const MUuid& id, const MObject& node) {
  return guarded(
      [&] {
        const std::string key = id.asString().str();
        // Creates an empty entry for a new light, or returns the earlier translation of the same
        // node so that it can be replaced in place.
        TranslatedLight& light = lights_[key];
        // The node name is stored because translateTransform receives only ids but recognises the
        // fill and rim lights by name.
        lightNames_[key] = MFnDependencyNode(node).name().str();
        const mxo::Scene scene = context_.getScene();
        // The old object is removed according to its old kind, before translateLight fills the
        // entry again and may turn an area shape into a light or the reverse.
        if (light.isAreaShape) {
          if (light.shape.isValid()) scene.detachShape(light.shape);
          light.shape.reset();
          light.light.reset();
        } else if (light.light.isValid()) {
          scene.detachLight(light.light);
          light.light.reset();
        }
        translateLight(light, context_.getMaterialSystem(), context_.getContext(), node, MMatrix(), false);
        // An environment image lights the preview on its own.
        if (environmentLight_.isValid()) return MStatus(MS::kSuccess);
        if (light.isAreaShape) {
          if (light.shape.isValid()) {
            scene.attachShape(light.shape);
            checkStatus(qelShapeSetVisibility(light.shape.getHandle(), QEL_TRUE));
          }
        } else if (light.light.isValid()) {
          scene.attachLight(light.light);
        }
        return MStatus(MS::kSuccess);
      });
}

MStatus MarlMaterialViewRenderer::translateTransform(const MUuid&, const MUuid& childId, const MMatrix& matrix) {
  return guarded(
      [&] {
        if (childId == cameraId_ && camera_.isValid()) {
          // A point picks up the matrix's translation, a vector only its rotation and scale. With
          // an unrotated matrix that moves by (0, 0, 500), eye becomes (0, 0, 5), forward stays
          // (0, 0, -1) and at is (0, 0, 4). Only the eye is converted to metres, as at merely
          // gives the direction.
          const MPoint eye = MPoint(0.0, 0.0, 0.0) * matrix * kUnitScale;
          const MVector forward = MVector(0.0, 0.0, -1.0) * matrix;
          const MVector up = MVector(0.0, 1.0, 0.0) * matrix;
          const MPoint at = eye + forward;
          checkStatus(qelCameraLookAt(camera_.getHandle(), static_cast<float>(eye.x), static_cast<float>(eye.y),
                                      static_cast<float>(eye.z), static_cast<float>(at.x), static_cast<float>(at.y),
                                      static_cast<float>(at.z), static_cast<float>(up.x), static_cast<float>(up.y),
                                      static_cast<float>(up.z)));
        } else if (childId == meshId_) {
          if (meshShape_.isValid()) {
            float m[4][4];
            scaledFloats(matrix, m);
            checkStatus(qelShapeSetTransform(meshShape_.getHandle(), QEL_FALSE, &m[0][0]));
          }
        } else {
          const std::string key = childId.asString().str();
          auto found = lights_.find(key);
          // Ids of nodes that were never translated as lights are ignored and still answer
          // success.
          if (found == lights_.end()) return MStatus(MS::kSuccess);
          const std::string& name = lightNames_[key];
          MMatrix placed = matrix;
          // These two lights take the fixed matrices instead of the host's. The match is a
          // case-sensitive substring test, and a name containing both words ends up with the rim
          // matrix.
          if (name.find("Fill") != std::string::npos) placed = fillLightMatrix();
          if (name.find("Rim") != std::string::npos) placed = rimLightMatrix();
          float m[4][4];
          scaledFloats(placed, m);
          TranslatedLight& light = found->second;
          if (light.isAreaShape) {
            if (light.shape.isValid()) light.shape.setTransform(&m[0][0], false);
          } else if (light.light.isValid()) {
            light.light.setTransform(&m[0][0], false);
          }
        }
        return MStatus(MS::kSuccess);
      });
}

MMatrix MarlMaterialViewRenderer::fillLightMatrix() { return matrixOf(kFillLight); }
MMatrix MarlMaterialViewRenderer::rimLightMatrix() { return matrixOf(kRimLight); }

// ---- The environment -----------------------------------------------------------------------

MStatus MarlMaterialViewRenderer::setProperty(const MUuid&, const MString&, bool) { return MS::kSuccess; }
MStatus MarlMaterialViewRenderer::setProperty(const MUuid&, const MString&, int) { return MS::kSuccess; }
MStatus MarlMaterialViewRenderer::setProperty(const MUuid&, const MString&, float) { return MS::kSuccess; }

MStatus MarlMaterialViewRenderer::setProperty(const MUuid& id, const MString& name, const MString& value) {
  // Tested before guarded, so unrelated properties cost no round trip through runOnceAndWait.
  if (id != environmentId_ || name != "imageFile") return MS::kSuccess;
  return guarded(
      [&] {
        setEnvironmentImage(value);
        return MStatus(MS::kSuccess);
      });
}

void MarlMaterialViewRenderer::setEnvironmentImage(const MString& path) {
  const mxo::Scene scene = context_.getScene();
  if (environmentLight_.isValid()) scene.detachLight(environmentLight_);
  environmentLight_.reset();
  // An empty path means no environment: its light is already detached above, and the preview's own
  // lights take over again.
  if (path.length() == 0) {
    attachLights();
    return;
  }

  // The host's preset images are converted once into 32-bit float copies in
  // the shader-cache folder and loaded from there.
  const MString presets = MGlobal::executeCommandStringResult("getenv MAYA_LOCATION") + "/presets/Assets/IBL";
  MString target = path;
  // A preset path has its folder replaced by the cache folder. Any other path is unchanged, so
  // target equals path and an existing file is loaded directly without conversion.
  target.substitute(presets, getShaderCachePath());
  MFileObject targetFile;
  targetFile.setRawFullName(target);
  if (!targetFile.exists()) {
    if (!convertToFloatImage(path.str(), target.str()))
      MGlobal::displayError("Unable to convert the environment image " + path + " into " + target);
  }
  // Existence is tested again because the conversion above may have failed, in which case the
  // image is dropped instead of loaded.
  targetFile.setRawFullName(target);
  if (targetFile.exists()) {
    const mxo::Context context = context_.getContext();
    environmentImage_ = mxo::Image(context, target);
  } else {
    environmentImage_.reset();
  }
  // An image that cannot be loaded leaves the preview without an environment.
  if (environmentImage_.isValid()) {
    environmentLight_ = context_.getContext().createEnvironmentLight();
    environmentLight_.setImage(environmentImage_);
    environmentLight_.setLightIntensityScale(1.0f);
    scene.attachLight(environmentLight_);
    MMatrix scale;
    // MMatrix starts as the identity, so this is a uniform scale by 2 whose fourth diagonal
    // element stays 1.
    scale[0][0] = scale[1][1] = scale[2][2] = 2.0;
    float m[4][4];
    scale.get(m);
    checkStatus(qelLightSetTransform(environmentLight_.getHandle(), QEL_FALSE, &m[0][0]));
  }
  // Lights attached by earlier calls are taken out here; those translated later check
  // environmentLight_ themselves and stay out.
  detachLights();
}

void MarlMaterialViewRenderer::attachLights() {
  const mxo::Scene scene = context_.getScene();
  // Detaching kept the handles in lights_, so the lights return with their last transforms and
  // need no new translation.
  for (auto& [key, light] : lights_) {
    if (light.isAreaShape) {
      if (!light.shape.isValid()) continue;
      scene.attachShape(light.shape);
      light.shape.setVisibility(true);
    } else if (light.light.isValid()) {
      scene.attachLight(light.light);
    }
  }
}

void MarlMaterialViewRenderer::detachLights() {
  const mxo::Scene scene = context_.getScene();
  for (auto& [key, light] : lights_) {
    if (light.isAreaShape) {
      if (light.shape.isValid()) scene.detachShape(light.shape);
    } else if (light.light.isValid()) {
      scene.detachLight(light.light);
    }
  }
}

// ---- Rendering -----------------------------------------------------------------------------

bool MarlMaterialViewRenderer::renderStep() {
  switch (renderState_.load()) {
    case kRender: {
      SceneLockGuard lock(sceneLock_);
      // A scene update or a stop may have come while the lock was awaited.
      if (renderState_.load() != kRender) return renderState_.load() != kStop;
      try {
        renderPass();
      } catch (...) {
        error_.reportException(std::current_exception(), false);
        renderState_.exchange(kIdle);
        // With the flag cleared, the next beginSceneUpdate calls startAsync and posts a
        // replacement for the step that ends here.
        running_.store(false);
        return false;
      }
      return true;
    }
    case kStop: return false;
    default:
      // Idle until the next scene update: a short sleep keeps the render
      // thread from spinning at full load on an unchanged preview.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      return true;
  }
}

void MarlMaterialViewRenderer::renderPass() {
  MarloxThread::checkRenderThread();
  void* context = context_.contextHandle();
  // A failure throws to renderStep, which ends the step; the failed reads further down do not
  // throw.
  checkStatusThrow(qelContextRender(context), "Unable to render");

  const std::size_t count = static_cast<std::size_t>(width_) * height_ * 4;
  // Zero filled, so a failed read leaves alpha at 0 and the pass shows black instead of stray
  // memory.
  std::vector<float> source(count, 0.0f);
  void* frameBuffer = colorFrameBuffer_.getHandle();
  std::size_t size = 0;
  // The first query asks only for the size in bytes, and the second copies the data.
  if (checkStatus(qelFrameBufferGetInfo(frameBuffer, QEL_FRAMEBUFFER_DATA, 0, nullptr, &size))) {
    // Never more than the buffer this size holds.
    if (size > count * sizeof(float)) size = count * sizeof(float);
    checkStatus(qelFrameBufferGetInfo(frameBuffer, QEL_FRAMEBUFFER_DATA, size, source.data(), nullptr));
  }
  if (pixels_.size() != count) pixels_.assign(count, 0.0f);
  normalizePixels(source.data(), pixels_.data(), width_, height_);
  ++passCounter_;

  RefreshParams refreshParams;
  refreshParams.width = width_;
  refreshParams.height = height_;
  refreshParams.left = 0;
  // The bounds are inclusive: a width of 128 gives 0 to 127.
  refreshParams.right = width_ - 1;
  refreshParams.bottom = 0;
  refreshParams.top = height_ - 1;
  refreshParams.channels = 4;
  refreshParams.bytesPerChannel = 4;
  // The viewer is given a pointer into the member, whose contents the next pass overwrites and
  // which setResolution may reallocate.
  refreshParams.data = pixels_.data();
  refresh(refreshParams);

  // The counter starts at 1 and is raised after each pass, so it reaches 101 after the 100th and
  // the accumulation ends exactly there.
  if (passCounter_ > kPassesPerUpdate) {
    ProgressParams progressParams;
    progressParams.progress = 1.0f;
    progress(progressParams);
    renderState_.exchange(kIdle);
  }
}

void MarlMaterialViewRenderer::normalizePixels(const float* source, float* destination, unsigned width,
                                               unsigned height) {
  for (unsigned row = 0; row < height; ++row) {
    const float* in = source + static_cast<std::size_t>(row) * width * 4;
    // At height 128, source row 0 goes to row 127. The arrays must not overlap, since flipped rows
    // would overwrite source rows not yet read.
    float* out = destination + static_cast<std::size_t>(height - 1 - row) * width * 4;
    for (unsigned x = 0; x < width; ++x, in += 4, out += 4) {
      const float alpha = in[3];
      // A pixel of (20, 10, 5, 10) gets the factor 0.1 and becomes (2, 1, 0.5, 1). The test avoids
      // dividing by zero where no weight has accumulated.
      const float w = alpha > 0.0f ? 1.0f / alpha : 0.0f;
      out[0] = in[0] * w;
      out[1] = in[1] * w;
      out[2] = in[2] * w;
      out[3] = 1.0f;
    }
  }
}
