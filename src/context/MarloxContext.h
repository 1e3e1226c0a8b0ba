#pragma once
// The render context: the unit of rendering. Each production or batch
// render, IPR run, viewport panel, the shared swatches, the material
// viewer and the exports have their own. A context owns one renderer
// context (held by its translation scope with the material system and the
// scene), its camera object, the frame buffers of the render outputs, the
// ground, the default light, the map of translated objects keyed by node
// UUID, its host callbacks and the state of the current accumulation.
//
// Building, cleaning and the object factory are in MarloxContext.cpp;
// change tracking and the scene update in MarloxContextUpdate.cpp; the
// render passes, frame buffers, reads and the shadow-catcher composite in
// MarloxContextRender.cpp.
//
// Threads and locks:
// - The host's callbacks run on the main thread and only record (added and
//   removed nodes, dirty objects, change flags) under the dirty-list lock.
// - updateScene applies what was recorded. Everything in it that reads or
//   writes the host runs on the main thread: called elsewhere (the render
//   thread of production and IPR), it holds the context lock on its own
//   thread, applies the render settings there and hands the rest to the
//   main thread as one request, waiting for it.
// - The context lock (re-entrant for its holder, taken through StateLock)
//   comes before the dirty-list lock. A main-thread wait for the context
//   lock serves the main-thread queue, so it never deadlocks against an
//   update that holds the lock and waits for the main thread.
// - The dirty-list lock is a leaf: nothing waits and no host call is made
//   while it is held. It also guards every change of the object map, so a
//   callback never reads the map while it changes.
//
// Not copied or moved: the host's callbacks and the translated objects hold
// its address. Owners call cleanScene before destroying a built context.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <maya/MDagPath.h>
#include <maya/MMessage.h>
#include <maya/MMutexLock.h>
#include <maya/MNodeMessage.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>

#include "context/MarloxCamera.h"
#include "context/PixelBuffer.h"
#include "context/Scope.h"
#include "wrapper/Context.h"
#include "wrapper/FrameBuffer.h"
#include "wrapper/Light.h"
#include "wrapper/MaterialSystem.h"
#include "wrapper/PostEffect.h"
#include "wrapper/Scene.h"
#include "wrapper/Shader.h"
#include "wrapper/Shape.h"

class MarloxEnvLight;
class MarloxLight;
class MarloxMesh;
class MarloxObject;
class MarloxSky;
class RenderSettings;

class MarloxContext {
 public:
  enum State : std::int32_t { StateStopped = 0, StatePaused = 1, StateRendering = 2, StateUpdating = 3 };

  // The post-effect slots, in the order the render settings fill them.
  enum PostEffectSlot : std::size_t {
    kWhiteBalanceEffect = 0,
    kReservedEffect = 1,  // never filled by the render settings
    kToneMapEffect = 2,
    kBaseEffect = 3,      // the effect that is always attached
    kGammaEffect = 4,
    kPostEffectSlots = 5,
  };
  // One entry per renderer AOV id.
  static constexpr std::size_t kAovSlots = 16;
  // The creation flag of the CPU device, and the one this context adds for
  // GL interop.
  static constexpr std::uint32_t kCpuFlag = 0x10u;
  static constexpr std::uint32_t kGlInteropFlag = 0x20u;

  // The scoped lock of a context. Over a null context it does nothing. With
  // a state, the context is in that state while the lock is held and gets
  // its previous state back afterwards. The tag names the holder.
  class StateLock {
   public:
    StateLock(MarloxContext* context, const char* tag);
    StateLock(MarloxContext* context, State state, const char* tag);
    ~StateLock();
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

   private:
    void acquire(const char* tag);

    MarloxContext* context_;
    std::int32_t savedState_ = -1;
    // Taken on a thread that an update lent the lock to (see updateScene).
    bool borrowed_ = false;
  };

  // A render region: inclusive pixel bounds, y from the bottom.
  struct Region {
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    std::uint32_t top = 0;
    std::uint32_t bottom = 0;

    std::uint32_t width() const { return right - left + 1; }
    std::uint32_t height() const { return top - bottom + 1; }
    // The whole of a width x height frame (both at least 1).
    static Region whole(std::uint32_t width, std::uint32_t height) { return Region{0, width - 1, height - 1, 0}; }
  };

  using CancelPredicate = std::function<bool()>;

  // Nothing is made in the renderer yet; the context is updating.
  MarloxContext();
  // Releases the objects and the renderer objects, and removes the
  // context's own callbacks (owners clean a built context first).
  ~MarloxContext();
  MarloxContext(const MarloxContext&) = delete;
  MarloxContext& operator=(const MarloxContext&) = delete;

  // ---- Life cycle --------------------------------------------------------------------

  // A renderer context for the user's devices, without GL interop; false
  // (reported) when none could be made.
  bool initialize();
  // A renderer context with the given creation flags (the material viewer).
  bool initializeWithFlags(std::uint32_t creationFlags, bool ownedMaterialSystem, bool glInterop);
  // The renderer context and the whole host scene: every DAG node becomes a
  // queued object, translated by the first update (at once with updateNow).
  // viewportMode is the viewport renderer's. False (reported) when no
  // renderer context could be made; the context then holds none.
  bool buildScene(bool viewportMode, bool glInterop, bool updateNow);
  // The renderer context and the fixed material-swatch scene: a sphere
  // ("mesh"), the swatch camera and a light ("light"). False (reported) when
  // no renderer context could be made; nothing is built then.
  bool buildSwatchScene();
  // Releases the scene, its objects and its renderer objects, removes the
  // callbacks and forgets what was pending; the context may be built again.
  void cleanScene();

  // ---- The object factory --------------------------------------------------------------

  // Classifies the path's node (DagNodeKinds.h) and creates its object; true
  // when an object was created.
  bool addDagNode(const MDagPath& path);
  // Each creates, registers and returns its object (null when it was not
  // kept); the map owns it.
  MarloxMesh* createMesh(const MDagPath& path);
  MarloxLight* createLight(const MDagPath& path);
  MarloxEnvLight* createEnvLight(const MDagPath& path);
  MarloxSky* createSky(const MDagPath& path);
  // Keeps the object under its UUID and queues it. An object without a UUID
  // is destroyed (false). An object already held under the key leaves the
  // scene before it is released.
  bool registerObject(std::unique_ptr<MarloxObject> object);

  // ---- Lookups (by UUID key; paths by getDagPathUUID, nodes by getNodeUUID) ----------

  MarloxObject* findObject(const std::string& uuid) const;
  MarloxObject* findObjectByPath(const MDagPath& path) const;
  MarloxObject* findObjectByNode(const MObject& node) const;
  // The objects in key order.
  std::vector<std::pair<std::string, std::shared_ptr<MarloxObject>>> objectList() const;
  std::size_t objectCount() const;
  // The queued objects that still exist, first marked first.
  std::vector<std::shared_ptr<MarloxObject>> dirtyObjectList() const;

  // ---- Accessors and settings ----------------------------------------------------------

  mxo::Context getContext() const { return scope_.getContext(); }
  mxo::MaterialSystem getMaterialSystem() const { return scope_.getMaterialSystem(); }
  mxo::Scene getScene() const { return scope_.getScene(); }
  void* contextHandle() const { return getContext().getHandle(); }
  void* sceneHandle() const { return getScene().getHandle(); }
  Galvor::Scope scope() const { return scope_; }
  mxo::Shader getShader(const MObject& shadingNode, bool force);
  mxo::Shader getVolumeShader(const MObject& shadingNode, bool force);

  MarloxCamera& cameraObject() { return camera_; }
  State state() const { return static_cast<State>(state_.load()); }
  void setState(State state) { state_.store(state); }
  const char* lockTag() const { return lockTag_.load(); }

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  bool ignoresOverscan() const { return ignoreOverscan_; }
  bool motionBlur() const { return motionBlur_.load(); }
  bool isGlInterop() const { return glInterop_; }
  bool isPreview() const { return preview_; }
  void setPreview(bool preview) { preview_ = preview; }
  // Owners that must not follow scene edits disable callbacks before
  // building: neither the context nor its objects register any then.
  bool callbacksDisabled() const { return callbacksDisabledFlag_.load(); }
  void setCallbacksDisabled(bool disabled) { callbacksDisabledFlag_.store(disabled); }
  void setDisplayGamma(const RenderSettings& settings);
  void setRenderMode(std::uint32_t mode);

  // The post effect held in a slot (an empty handle when none).
  mxo::PostEffect& postEffect(PostEffectSlot slot) { return postEffects_[slot]; }
  const mxo::PostEffect& postEffect(PostEffectSlot slot) const { return postEffects_[slot]; }
  // Whether a frame buffer is made for the AOV of that id; ids beyond the
  // slots are never enabled.
  bool aovEnabled(int id) const;
  void setAovEnabled(int id, bool enabled);

  const mxo::DirectionalLight& defaultLight() const { return defaultLight_; }
  const mxo::Shape& groundShadowCatcher() const { return groundShadowCatcher_; }
  const mxo::Shape& groundReflection() const { return groundReflection_; }
  // Whether the next pass clears the frame buffers and starts the
  // accumulation again; the owners may ask for it too.
  bool needsClearBuffers() const { return clearBuffers_.load(); }
  void requestClearBuffers() { clearBuffers_.store(true); }
  // What a pass does as it clears: takes the request.
  bool takeClearBuffers() { return clearBuffers_.exchange(false); }

  // The completion criterion: 0 a number of passes, 1 a time, 2 unlimited.
  std::int16_t completionType() const { return completionType_; }
  std::int32_t iterationLimit() const { return iterationLimit_; }
  std::int32_t secondsLimit() const { return secondsLimit_; }

  // The environment light and sky that translated last, with their
  // transforms (mesh portals are the meshes below them); none when unset.
  MarloxEnvLight* currentEnvLight() const { return currentEnvLight_; }
  const MObject& currentEnvLightTransform() const { return currentEnvLightTransform_; }
  void setCurrentEnvLight(MarloxEnvLight* light, const MObject& transform);
  MarloxSky* currentSky() const { return currentSky_; }
  const MObject& currentSkyTransform() const { return currentSkyTransform_; }
  void setCurrentSky(MarloxSky* sky, const MObject& transform);

  // ---- Change tracking (MarloxContextUpdate.cpp) ----------------------------------------

  // Queues an object for refresh (the camera: the camera flag). Any thread.
  void markDirty(MarloxObject* object);
  void markSceneChanged() { sceneChanged_.store(true); }
  // True while anything is pending: a scene change, a queued object, the
  // camera, the tone mapping, the render settings, added or removed nodes or
  // a render-layer change.
  bool needsUpdate() const;
  // Whether a complete update happened since the flag was last reset.
  bool exchangeUpdatedFlag(bool reset);
  bool isUpdating() const { return updating_.load(); }
  // The objects' report of whether they are light sources, after a refresh.
  void noteLightSource(const MarloxObject* object, bool isLightSource);

  void attachCallbacks();
  void removeCallbacks();
  static void onNodeAdded(MObject& node, void* clientData);
  static void onNodeRemoved(MObject& node, void* clientData);
  static void onGlobalsChanged(MNodeMessage::AttributeMessage message, MPlug& plug, MPlug& otherPlug,
                               void* clientData);
  static void onRenderLayerChanged(MNodeMessage::AttributeMessage message, MPlug& plug, MPlug& otherPlug,
                                   void* clientData);

  // ---- The scene update (MarloxContextUpdate.cpp) ----------------------------------------

  // Applies everything pending: the render settings, added and removed
  // nodes, the queued objects (last marked first), the camera, the default
  // light, the preview mode and render-layer visibility. True when it ran to
  // the end; false when there was nothing to do or cancel said so (asked
  // after each step and each refreshed object). With lock it holds the
  // context lock, updating. An exception (a critical renderer status)
  // leaves it with the lock released and the update flag cleared.
  bool updateScene(bool lock, const CancelPredicate& cancel);
  void applyChangedGlobals();
  void addNode(const MObject& node);
  void removeNode(const MObject& node);
  void updateDefaultLight();
  void updateGround(const RenderSettings& settings);
  void updateRenderLayerVisibility();
  void applyPreviewMode();
  void setMotionBlur(bool on);
  // The objects' and the camera's stored state hashes folded over the
  // context's address: comparable between calls on one context only.
  std::uint64_t sceneStateHash() const;

  // ---- Render passes, frame buffers and reads (MarloxContextRender.cpp) ----------------
  //
  // An accumulation is the passes since the frame buffers were last cleared
  // (or the clock reset). Its completion criterion ends it after a number of
  // passes, after a wall-clock time (RenderClock) or never. The frame
  // buffers of the enabled outputs are width x height pixels of four floats,
  // rows from the top; a region is in the host's convention, y from the
  // bottom, inclusive. Reads hand out region-sized float RGBA pixels, top row
  // first, or bottom row first when flipped (the Render View's order).
  //
  // Passes and reads run on the owner's render step; the scratch buffers and
  // the counters are the step's own (render's lock serialises when asked).
  // Clearing, rendering and making frame buffers throw MarloxException on
  // failure; reads report a failure and stop, leaving the caller's pixels
  // as they were.

  // The criterion from the render settings (read now); onePass asks for one
  // pass (and one second).
  void readCompletionCriteria(bool onePass);
  // The same from a given record; unlimitedAsIterations turns the unlimited
  // criterion into the record's number of passes (batch renders).
  void setCompletionCriteria(const RenderSettings& settings, bool onePass, bool unlimitedAsIterations);
  // A swatch's criterion: the node's "swatchIterations" passes, one without
  // that attribute.
  void setSwatchCompletion(const MObject& shadingNode);
  // Starts the accumulation's clock and pass count again.
  void resetRenderClock();
  // Whether the criterion asks for another pass.
  bool shouldContinueRendering() const;
  // Computes the progress in percent (rounded up); 0 for an unlimited
  // criterion and for a limit of 0.
  void updateProgress();
  // The last computed progress, at most 100.
  std::int32_t progress() const;
  bool isUnlimited() const;
  // Before the first pass of an accumulation with no compiled shader cached
  // (the first pass will be slow).
  bool isFirstPassWithEmptyShaderCache() const;
  std::int32_t passCount() const { return passCount_; }
  // The render clock's reading when the accumulation started (RenderClock).
  std::int32_t renderClockStart() const { return startClock_; }

  // Stores the size and, with a renderer context, makes new cleared frame
  // buffers for the enabled outputs (call after enabling them, and again
  // when the size changes): each output gets its accumulation buffer, bound
  // as the renderer's output, and a buffer for its post-processed copy (in
  // GL-interop mode one buffer over the given texture, shared by all).
  void setResolution(std::uint32_t width, std::uint32_t height, bool ignoreOverscan, std::uint32_t glTexture);
  // The viewport renderer's name for setResolution.
  void resize(std::uint32_t width, std::uint32_t height, bool ignoreOverscan, std::uint32_t glTexture);
  void setRegion(const Region& region);
  void setUseRegion(bool useRegion);
  const Region& region() const { return region_; }
  bool usesRegion() const { return useRegion_; }
  // Points the camera object at the camera (it is refreshed by the next
  // update), with the render settings' camera type or the default one.
  void setCamera(const MDagPath& camera, bool useSettingsType);

  // One pass over the whole frame, or over the region when one is used,
  // clearing first when asked. lock: hold the context lock meanwhile.
  void render(bool lock);
  // The frame buffer to read an output from: its post-processed copy when
  // any post effect is set (resolved now), else the accumulation buffer;
  // null for an output without buffers.
  void* outputFrameBuffer(int aov);
  // The output's buffers (empty handles when it has none).
  mxo::FrameBuffer aovFrameBuffer(int aov) const;
  mxo::FrameBuffer resolvedFrameBuffer(int aov) const;

  // Reads an output into region width x height pixels. width and height
  // must be the frame buffers' size and the region must lie inside them;
  // otherwise the read is reported and nothing is written. mergeOpacity puts
  // the opacity output (when enabled) into the alpha channel.
  // allowShadowCatcher lets the colour output be composited over its
  // shadows when the scene has a shadow-catcher material.
  void readFrameBuffer(float* pixels, int aov, int width, int height, const Region& region, bool flip,
                       bool mergeOpacity, bool allowShadowCatcher);
  // The colour output, width x height x 4 floats (zeros when it cannot be
  // read, reported).
  std::vector<float> readColorPixels();
  // Copies the region out of a full width x height frame, flipping the rows
  // when asked; nothing when the region does not lie inside the frame.
  void copyRegion(float* destination, const float* source, int width, int height, const Region& region, bool flip);
  // The first component of each opacity pixel into the alpha of the pixel;
  // nothing without opacity.
  void copyOpacityToAlpha(float* pixels, std::size_t count, const float* opacity);
  // The colour composited with the shadow-catcher material's shadows, read
  // like readFrameBuffer: the raw outputs (colour over the background by the
  // opacity when the material says the background is the environment) lerp
  // to the material's shadow colour by the shadow output times its weight.
  void compositeShadowCatcher(float* pixels, int width, int height, const Region& region, bool flip);
  // True when the region lies inside a width x height frame; otherwise the
  // bad region is reported.
  static bool checkRegion(const Region& region, int width, int height);

  // ---- Renderer context creation ----------------------------------------------------------

  // Registers the render engine once per process and creates a renderer
  // context with the flags; false (reported) on failure.
  static bool createRendererContext(std::uint32_t creationFlags, void** context);
  // Forgets the registered render engine (tests).
  static void resetRendererRegistration();
  bool createContextAndBuffers(std::uint32_t& creationFlags, bool ownedMaterialSystem, bool glInterop);

 private:
  // Marks the thread that applies an update as the one whose host events
  // are the update's own (temporary nodes), for the handlers to drop.
  class OwnEvents;
  // Lends the context lock, held by a thread that waits, to the calling
  // thread for its lifetime.
  class LentLock;
  // The dirty-list lock for one short operation.
  class DirtyGuard {
   public:
    explicit DirtyGuard(MMutexLock& lock) : lock_(lock) { lock_.lock(); }
    ~DirtyGuard() { lock_.unlock(); }
    DirtyGuard(const DirtyGuard&) = delete;
    DirtyGuard& operator=(const DirtyGuard&) = delete;

   private:
    MMutexLock& lock_;
  };

  // Stores the object under the key, taking it out of the scene of and
  // releasing the object that was there; the object is queued.
  void storeObject(const std::string& key, std::shared_ptr<MarloxObject> object);
  // Takes the entry out of the map (and out of the queue and the light
  // sources), when it holds the expected object (any object for null);
  // returns the object for its caller to release, outside the lock.
  std::shared_ptr<MarloxObject> takeObject(const std::string& key, const MarloxObject* expected = nullptr);
  // The steps of an update that read and write the host.
  bool applyPendingChanges(const CancelPredicate& cancel);
  // Whether a host event arriving now is one the running update caused.
  bool isOwnEvent() const;
  void forgetPending();

  std::atomic<std::int32_t> state_{StateUpdating};
  std::atomic<const char*> lockTag_{nullptr};
  std::array<mxo::PostEffect, kPostEffectSlots> postEffects_;
  mxo::DirectionalLight defaultLight_;
  MarloxCamera camera_;
  std::map<std::string, std::shared_ptr<MarloxObject>> objects_;
  MMutexLock lock_;
  // The thread holding lock_ and how often (changed by the holder only), and
  // the thread it is lent to while its holder waits for that thread.
  std::atomic<std::thread::id> lockOwner_{};
  int lockDepth_ = 0;
  std::atomic<std::thread::id> lockLentTo_{};
  std::array<mxo::FrameBuffer, kAovSlots> aovFrameBuffers_;
  std::array<mxo::FrameBuffer, kAovSlots> resolvedFrameBuffers_;
  mxo::Shape groundShadowCatcher_;
  mxo::Shape groundReflection_;
  std::array<bool, kAovSlots> aovEnabled_{};
  PixelBuffer regionPixels_;
  PixelBuffer opacityPixels_;
  PixelBuffer opacityRegionPixels_;
  Galvor::Scope scope_;
  std::atomic<bool> motionBlur_{false};
  bool preview_ = false;
  bool glInterop_ = false;
  std::vector<MObject> addedNodes_;
  std::vector<MObject> removedNodes_;
  std::vector<std::weak_ptr<MarloxObject>> dirtyObjects_;
  // The queued objects, for the duplicate test.
  std::set<std::weak_ptr<MarloxObject>, std::owner_less<>> queued_;
  // The objects that are light sources.
  std::set<const MarloxObject*> lightSources_;
  mutable MMutexLock dirtyLock_;
  std::atomic<bool> globalsDirty_{false};
  std::atomic<bool> toneMappingDirty_{false};
  std::atomic<bool> renderLayerChanged_{false};
  std::atomic<bool> updating_{false};
  // The thread applying an update's host steps (for isOwnEvent).
  std::atomic<std::thread::id> updateThread_{};
  MarloxEnvLight* currentEnvLight_ = nullptr;
  MObject currentEnvLightTransform_;
  MarloxSky* currentSky_ = nullptr;
  MObject currentSkyTransform_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  bool ignoreOverscan_ = false;
  MCallbackId nodeRemovedCallback_ = 0;
  MCallbackId nodeAddedCallback_ = 0;
  MCallbackId globalsCallback_ = 0;
  MCallbackId renderLayerCallback_ = 0;
  Region region_;
  std::atomic<bool> sceneChanged_{false};
  std::atomic<bool> cameraDirty_{false};
  std::atomic<bool> updated_{false};
  bool useRegion_ = false;
  std::atomic<bool> callbacksDisabledFlag_{false};
  std::atomic<bool> clearBuffers_{false};
  std::int32_t startClock_ = 0;
  std::int16_t completionType_ = 0;
  std::int32_t iterationLimit_ = 0;
  std::int32_t secondsLimit_ = 0;
  std::atomic<std::int32_t> passCount_{0};  // read by the main thread while a pass runs
  std::int32_t progressPercent_ = 0;
};
