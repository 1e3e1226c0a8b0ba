#pragma once
// The translated object of a display layer. It translates nothing: when the
// layer is shown or hidden, or a node joins or leaves it, it attaches and
// detaches the translated DAG objects below the members at once, under the
// context's lock, without waiting for a scene update.

#include <maya/MNodeMessage.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>

#include "context/MarloxObject.h"

class MarloxDisplayLayer : public MarloxObject {
 public:
  MarloxDisplayLayer(MarloxContext* context, const MObject& layer);

  // "v" (the layer's visibility) and "di" (its members' connections).
  void onAttributeChanged(MNodeMessage::AttributeMessage message, MPlug& plug, MPlug& otherPlug) override;

 private:
  // Attaches (show true) or detaches every translated DAG object at or
  // below the node's first path; show also needs the object's own path to
  // be visible.
  void applyBelow(const MObject& member, bool show);
};
