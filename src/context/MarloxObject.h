#pragma once
// The translated scene objects: every host node that a render context
// mirrors into the renderer is one object. An object remembers its node,
// listens to it through host callbacks, tells its context when it must be
// translated again (the context then calls refresh at its next scene
// update), attaches its renderer objects to the context's scene or detaches
// them, and stores a state hash that the context folds into its scene hash.
//
// MarloxObject is the base of every object; MarloxNode the base of the
// objects that stand for a DAG node (meshes, lights, environment lights,
// skies, the camera). The display layer, the mesh and the light kinds have
// their own file pairs.
//
// Threads: the static callbacks run on the host's main thread and only mark
// objects dirty (a display layer also attaches and detaches members under
// the context's lock); refresh, clear, attach and detach run on the thread
// that updates the context's scene, which holds the context's lock.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <maya/MDagMessage.h>
#include <maya/MDagPath.h>
#include <maya/MMessage.h>
#include <maya/MNodeMessage.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>

#include "context/Scope.h"
#include "wrapper/Context.h"
#include "wrapper/Scene.h"

class MarloxContext;

class MarloxObject {
 public:
  // Stores the context and the node, takes the node's UUID as the key (empty
  // for a null node) and, for a node, asks the context to mark it dirty
  // (which queues only an object the context already holds under the key).
  MarloxObject(MarloxContext* context, const MObject& node);
  // Removes the callbacks that remain.
  virtual ~MarloxObject();
  MarloxObject(const MarloxObject&) = delete;
  MarloxObject& operator=(const MarloxObject&) = delete;

  // The key of the object in its context's map.
  std::string uuid() const { return uuid_; }
  const MObject& node() const { return node_; }
  MarloxContext* context() const { return context_; }
  std::uint32_t instanceNumber() const { return instanceNumber_; }
  // The state hash stored by the last refresh (0 before the first).
  std::uint64_t storedStateHash() const { return storedStateHash_.load(); }

  // Points the object at another node (the context's camera follows the
  // render camera this way): the callbacks go and the key follows the new
  // node. Marks the object dirty in every case.
  void setNode(const MObject& node);
  void addCallback(MCallbackId id);
  void removeCallbacks();
  bool hasCallbacks() const { return !callbackIds.empty(); }

  bool isPortalOfEnvironment() const { return portalOfEnvironment; }
  void setPortalOfEnvironment(bool portal) { portalOfEnvironment = portal; }
  bool isPortalOfSky() const { return portalOfSky; }
  void setPortalOfSky(bool portal) { portalOfSky = portal; }

  // Releases the object's renderer objects and its callbacks.
  virtual void clear();
  // Translates the object again; every version ends by registering the
  // callbacks when it has none and storing the state hash.
  virtual void refresh();
  // Registers the object's callbacks from scratch (none while the context's
  // callbacks are disabled or without a node).
  virtual void registerCallbacks();
  virtual void onNodeDirty();
  virtual void onAttributeChanged(MNodeMessage::AttributeMessage message, MPlug& plug, MPlug& otherPlug);
  virtual void onPlugDirty(MObject& node, MPlug& plug);
  // The hash of what the object's translation depends on.
  virtual std::uint64_t stateHash() const;

  // The node's identity and its number of attributes (not their values).
  std::uint64_t nodeHash() const;

  static void nodeDirtyCallback(MObject& node, void* clientData);
  static void plugDirtyCallback(MObject& node, MPlug& plug, void* clientData);
  static void attributeChangedCallback(MNodeMessage::AttributeMessage message, MPlug& plug, MPlug& otherPlug,
                                       void* clientData);
  static void attributeAddedOrRemovedCallback(MNodeMessage::AttributeMessage message, MPlug& plug,
                                              void* clientData);

 protected:
  // Queues the object for refresh in its context.
  void markDirty();
  // The last step of a refresh: the state hash is stored.
  void storeStateHash();

  std::vector<MCallbackId> callbackIds;
  MarloxContext* context_;
  std::string uuid_;
  MObject node_;
  // Read by the context's scene hash on any thread.
  std::atomic<std::uint64_t> storedStateHash_{0};
  std::uint32_t instanceNumber_ = 0;
  bool portalOfEnvironment = false;
  bool portalOfSky = false;
};

// A mesh made a portal, and the "castsShadows" it had before.
struct CastsShadowsEntry {
  MObject mesh;
  bool castsShadows = true;
};

class MarloxNode : public MarloxObject {
 public:
  // Keyed by the path's node UUID, followed by ":" and the instance number
  // when the node is instanced.
  MarloxNode(MarloxContext* context, const MDagPath& path);
  // Writes the saved "castsShadows" of both restore lists back.
  ~MarloxNode() override;

  // The path of the object's instance; an invalid path when the node has
  // fewer paths than the instance number (or no node).
  MDagPath dagPath() const;
  void setAttached(bool attach);
  bool isAttached() const { return attached; }

  mxo::Context rendererContext() const;
  mxo::Scene scene() const;
  Galvor::Scope scope() const;

  // Turns off the mesh's "castsShadows" while it is a portal of this
  // environment light (or sky), keeping the old value for restoring.
  void suppressCastsShadows(const MObject& mesh, bool forEnvironment);
  void restoreCastsShadows(bool forEnvironment);

  void registerCallbacks() override;
  // Every plug but the plug-in's own "mxuuid" marks the object dirty.
  void onPlugDirty(MObject& node, MPlug& plug) override;
  // The node hash, the visibility and the world matrix of the instance.
  std::uint64_t stateHash() const override;

  // Scene membership; both do nothing when already in the asked state.
  virtual void detachFromScene();
  virtual void attachToScene();
  virtual bool isLightSource() const;
  virtual void onWorldMatrixChanged();

  static void worldMatrixChangedCallback(MObject& transformNode, MDagMessage::MatrixModifiedFlags& modified,
                                         void* clientData);

 protected:
  // The last step of a refresh of a DAG object: the state hash is stored
  // and the context learns whether the object is now a light source.
  void finishRefresh();

  bool attached = false;
  std::vector<CastsShadowsEntry> envPortalRestoreList;
  std::vector<CastsShadowsEntry> skyPortalRestoreList;

 private:
  void restoreList(std::vector<CastsShadowsEntry>& list);
};
