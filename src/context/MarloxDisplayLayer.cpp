/*
 * Turns edits of a display layer into visibility changes of the translated objects.
 * onAttributeChanged reads the layer's state, finds the affected members through the plug
 * connections and passes each to applyBelow, which walks the DAG and looks up objects through the
 * context. Each handled edit takes the state lock first and marks the scene changed last.
 */
#include "context/MarloxDisplayLayer.h"

#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MItDag.h>
#include <maya/MPlugArray.h>

#include "context/MarloxContext.h"

namespace {

// The layer's own visibility: child 6 of its "drawInfo" output.
bool layerVisibility(const MObject& layer) {
  MFnDependencyNode fn(layer);
  MPlug drawInfo = fn.findPlug("drawInfo", true);
  // Child 6 exists only from seven children on; a layer without it counts as visible.
  if (drawInfo.isNull() || drawInfo.numChildren() <= 6) return true;
  return drawInfo.child(6).asBool();
}

}  // namespace

MarloxDisplayLayer::MarloxDisplayLayer(MarloxContext* context, const MObject& layer) : MarloxObject(context, layer) {}

void MarloxDisplayLayer::onAttributeChanged(MNodeMessage::AttributeMessage message, MPlug& plug, MPlug& otherPlug) {
  if (!context_) return;
  const MString name = plug.partialName();
  if (name == "v") {
    MObject layer = plug.node();
    const bool layerVisible = layerVisibility(layer);
    MPlug drawInfo = MFnDependencyNode(layer).findPlug("drawInfo", true);
    MPlugArray members;
    // The flags ask for the plugs that drawInfo feeds, not for its source: these belong to the
    // members.
    drawInfo.connectedTo(members, false, true);
    if (members.length() > 0) {
      MarloxContext::StateLock lock(context_, MarloxContext::StateUpdating, "MarloxObjects:1487");
      for (unsigned int i = 0; i < members.length(); ++i) applyBelow(members[i].node(), layerVisible);
      context_->markSceneChanged();
    }
  }
  if (name == "di" && (message & (MNodeMessage::kConnectionMade | MNodeMessage::kConnectionBroken))) {
    const bool joined = (message & MNodeMessage::kConnectionMade) != 0;
    // A member that leaves the layer shows as its own path says.
    const bool layerVisible = joined ? layerVisibility(plug.node()) : true;
    MarloxContext::StateLock lock(context_, MarloxContext::StateUpdating, "MarloxObjects:1523");
    applyBelow(otherPlug.node(), layerVisible);
    context_->markSceneChanged();
  }
}

void MarloxDisplayLayer::applyBelow(const MObject& member, bool show) {
  MDagPath start;
  if (!MDagPath::getAPathTo(member, start)) return;
  MItDag it;
  // kInvalid sets no type filter, so nodes of every kind below the start are visited.
  if (!it.reset(start, MItDag::kDepthFirst, MFn::kInvalid)) return;
  for (; !it.isDone(); it.next()) {
    MDagPath path;
    if (!it.getPath(path)) continue;
    MarloxNode* object = dynamic_cast<MarloxNode*>(context_->findObjectByPath(path));
    if (!object) continue;
    // A shown layer does not override the object's own state: an object hidden by itself or a
    // parent is detached even when show is true.
    if (show && path.isVisible()) object->attachToScene();
    else object->detachFromScene();
  }
}
