#pragma once
// Between the public MPlug and the graph's PlugRef. Internal to the host library.

#include <maya/MPlug.h>

#include "internal/Access.h"
#include "internal/Graph.h"

namespace mayahost {
namespace detail {

inline PlugRef refOf(const MPlug& p) {
  PlugRef r;
  r.node = nodeOf(p.node());
  AttrPtr a = attrOf(p.attribute());
  r.attr = a.get();
  r.indices = Access::indices(p);
  return r;
}

inline MObject objectOf(const AttributeData* a) {
  if (!a) return MObject();
  return MObject(const_cast<AttributeData*>(a)->shared_from_this());
}

inline MPlug plugOf(const PlugRef& r) {
  if (!r.node || !r.attr) return MPlug();
  return Access::plug(MObject(r.node), objectOf(r.attr), r.indices);
}

// Makes a data object for a typed or compound value.
MObject dataObjectFor(const AttributeData* a, const Datum& d);
// Reads a data object into a value for the attribute; false when the kinds differ.
bool datumFromObject(const AttributeData* a, const MObject& obj, Datum& d);

}  // namespace detail
}  // namespace mayahost
