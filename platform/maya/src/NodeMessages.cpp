// MNodeMessage, MDGMessage and MDagMessage, and firing them.
#include <maya/MNodeMessage.h>

#include <algorithm>
#include <deque>
#include <exception>
#include <set>

#include <maya/MDGMessage.h>
#include <maya/MDagMessage.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

#include "internal/Access.h"
#include "internal/AnimCurves.h"
#include "internal/Graph.h"
#include "internal/Notify.h"
#include "internal/PlugAccess.h"

using namespace mayahost::detail;

namespace {

// Registers a callback tied to one node. A null function, or a node that is absent or no longer
// alive, sets kInvalidParameter and returns id 0. The function pointer is stored untyped, so the
// message constant is the only record of its signature: the code that fires a message casts back
// to the type its add method accepted, and the two must stay in step.
MCallbackId addNodeCallback(const MObject& node, int message, void* fn, void* clientData, MStatus* status) {
  NodePtr n = nodeOf(node);
  if (!fn || !n || !n->alive) {
    if (status) *status = MS::kInvalidParameter;
    return 0;
  }
  CallbackRec rec;
  rec.kind = CallbackKind::Node;
  rec.message = message;
  rec.function = fn;
  rec.clientData = clientData;
  // The record refers to the node weakly (onNode has to lock it), so a registered callback does
  // not keep a node in existence.
  rec.node = n;
  if (status) *status = MS::kSuccess;
  return host().addCallback(std::move(rec));
}

// Registers a callback with no node of its own. The kind is still Node because fireAmong skips
// every other kind; the message and the type filter do the selecting when it fires.
MCallbackId addGraphCallback(int message, void* fn, const std::string& typeFilter, void* clientData, MStatus* status) {
  if (!fn) {
    if (status) *status = MS::kInvalidParameter;
    return 0;
  }
  CallbackRec rec;
  rec.kind = CallbackKind::Node;
  rec.message = message;
  rec.function = fn;
  rec.clientData = clientData;
  rec.typeFilter = typeFilter;
  if (status) *status = MS::kSuccess;
  return host().addCallback(std::move(rec));
}

// Calls each matching callback among the candidates, in id order; a
// callback may add or remove callbacks. Messages caused by callbacks nest at
// most a few levels deep.
template <class Match, class Call>
void fireAmong(Host& h, const std::set<MCallbackId>& candidates, Match match, Call call) {
  // Each pair of Match and Call types has its own counter, so the limit counts nesting per firing
  // site: calls entered at depth 0 to 8 run, and one entered at depth 9 returns without calling
  // anything.
  static int depth = 0;
  if (depth > 8 || candidates.empty()) return;
  // The matching ids are copied before anything is called, because a callback that adds or removes
  // callbacks would otherwise change the set being walked. One added during this round is
  // therefore not called in it.
  std::vector<MCallbackId> ids;
  for (MCallbackId id : candidates) {
    auto it = h.callbacks.find(id);
    if (it != h.callbacks.end() && it->second.kind == CallbackKind::Node && match(it->second)) ids.push_back(id);
  }
  ++depth;
  for (MCallbackId id : ids) {
    // Looked up again because an earlier callback of this round may have removed this one.
    auto it = h.callbacks.find(id);
    if (it == h.callbacks.end()) continue;
    // A copy, so that the function and client data stay valid even if the callback removes its own
    // record.
    CallbackRec rec = it->second;
    // Saved and put back rather than cleared, so that after a nested firing the outer callback is
    // again the current one.
    MCallbackId saved = h.currentCallback;
    h.currentCallback = id;
    // Exceptions stop here and are logged: the remaining callbacks still run, and the current id
    // and the depth are restored.
    try {
      call(rec);
    } catch (const std::exception& e) {
      h.append(mayahost::LogKind::Error, std::string("Exception in a node callback: ") + e.what());
    } catch (...) {
      h.append(mayahost::LogKind::Error, "Exception in a node callback");
    }
    h.currentCallback = saved;
  }
  --depth;
}

// The callbacks listening to one node.
template <class Match, class Call>
void fire(Host& h, const NodePtr& node, Match match, Call call) {
  fireAmong(h, h.callbacksOn(node.get()), match, call);
}

// The graph-wide callbacks (nodes added and removed, connections).
template <class Match, class Call>
void fireGraph(Host& h, Match match, Call call) {
  fireAmong(h, h.graphCallbacks, match, call);
}

// The message must be compared as well as the node, since callbacks with different signatures on
// one node share the same candidate set. An expired node locks to null and so matches no existing
// node.
bool onNode(const CallbackRec& rec, int message, const NodePtr& n) {
  return rec.message == message && rec.node.lock() == n;
}

// An empty filter and "dependNode" both accept every node without asking about its type.
bool typeMatches(const std::string& filter, const NodePtr& n) {
  return filter.empty() || filter == "dependNode" || nodeIsA(n, filter);
}

// Climbs from a through its parents until it meets anc. The attribute itself counts, and a null a
// gives false.
bool isAncestorOrSelf(const AttributeData* anc, const AttributeData* a) {
  for (; a; a = a->parent)
    if (a == anc) return true;
  return false;
}

// Plugs that share data: one is the other, or above or below it.
bool related(const PlugRef& a, const PlugRef& b) {
  if (a.node != b.node || !a.attr || !b.attr) return false;
  if (!isAncestorOrSelf(a.attr, b.attr) && !isAncestorOrSelf(b.attr, a.attr)) return false;
  // Indices are compared only as far as both plugs have them, and a negative index stands for any
  // element. So [2] is related to [2, 5] and [-1] to [3], but [2] is not related to [3].
  for (size_t i = 0; i < a.indices.size() && i < b.indices.size(); ++i)
    if (a.indices[i] >= 0 && b.indices[i] >= 0 && a.indices[i] != b.indices[i]) return false;
  return true;
}

// Dirtiness spreads along connections and, inside a node, to what an input
// affects. Returns the plugs it reached.
std::vector<PlugRef> propagateDirty(Host& h, const PlugRef& start) {
  std::vector<PlugRef> seen;
  std::vector<NodePtr> nodes;
  // A breadth-first walk from the changed plug. Plugs already seen are skipped, which ends cycles,
  // and the walk stops once 10000 plugs are reached.
  std::deque<PlugRef> queue{start};
  while (!queue.empty() && seen.size() < 10000) {
    PlugRef q = queue.front();
    queue.pop_front();
    if (std::find(seen.begin(), seen.end(), q) != seen.end()) continue;
    seen.push_back(q);
    if (std::find(nodes.begin(), nodes.end(), q.node) == nodes.end()) nodes.push_back(q.node);
    // Uses related rather than equality, so dirtying a compound also reaches what its children
    // feed, and dirtying a child reaches what the whole compound feeds.
    for (size_t i : h.connectionsFrom(q.node.get()))
      if (related(h.connections[i].src, q)) queue.push_back(h.connections[i].dst);
    // The same holds inside the node: an affects rule applies when its input is the dirty
    // attribute, or lies above or below it.
    for (const auto& [in, out] : q.node->type->affects)
      if (isAncestorOrSelf(in, q.attr) || isAncestorOrSelf(q.attr, in)) {
        PlugRef o;
        o.node = q.node;
        o.attr = out;
        // The rule names an attribute, not an element, so every array level gets -1 and the output
        // matches connections from any of its elements.
        o.indices.assign(static_cast<size_t>(out->arrayDepth()), -1);
        queue.push_back(o);
      }
  }
  // Callbacks run only once the walk is complete, so connections they make or break cannot disturb
  // it. Plug messages for all reached plugs come first, then one node message for each reached
  // node, however many of its plugs were dirtied.
  for (const auto& q : seen) {
    MPlug plug = plugOf(q);
    fire(h, q.node, [&](const CallbackRec& r) { return onNode(r, kNodeDirtyPlugMsg, q.node); },
         [&](const CallbackRec& r) {
           MObject node(q.node);
           reinterpret_cast<MMessage::MNodePlugFunction>(r.function)(node, plug, r.clientData);
         });
  }
  for (const auto& n : nodes)
    fire(h, n, [&](const CallbackRec& r) { return onNode(r, kNodeDirtyMsg, n); },
         [&](const CallbackRec& r) {
           MObject node(n);
           reinterpret_cast<MMessage::MNodeFunction>(r.function)(node, r.clientData);
         });
  return seen;
}

// Tells which parts of a transform's matrix an attribute feeds, or 0 for none. The top-level
// attribute picks the group and the last letter of a child picks the axis, anything but X or Y
// counting as Z: translateY gives kTranslateY, while translate as a whole gives kTranslation.
int matrixFlags(const AttributeData* a) {
  const std::string& root = a->root()->name;
  if (root == "translate") return a->parent ? (a->name.back() == 'X' ? MDagMessage::kTranslateX : a->name.back() == 'Y' ? MDagMessage::kTranslateY : MDagMessage::kTranslateZ) : MDagMessage::kTranslation;
  if (root == "rotate") return a->parent ? (a->name.back() == 'X' ? MDagMessage::kRotateX : a->name.back() == 'Y' ? MDagMessage::kRotateY : MDagMessage::kRotateZ) : MDagMessage::kRotateX | MDagMessage::kRotateY | MDagMessage::kRotateZ;
  if (root == "scale") return a->parent ? (a->name.back() == 'X' ? MDagMessage::kScaleX : a->name.back() == 'Y' ? MDagMessage::kScaleY : MDagMessage::kScaleZ) : MDagMessage::kScale;
  if (root == "rotateOrder") return MDagMessage::kRotateOrder;
  if (root == "inheritsTransform") return MDagMessage::kParentMatrix;
  return 0;
}

// Matches against all the nodes kept in the callback's path, not just the node it was registered
// for, so a change to another node on that path is reported too. The callback receives the node
// that changed, which may not be the one it watches.
void fireWorldMatrix(Host& h, const NodePtr& changed, int flags) {
  fire(h, changed,
       [&](const CallbackRec& r) {
         if (r.message != kWorldMatrixMsg) return false;
         for (const auto& o : r.path)
           if (nodeOf(o) == changed) return true;
         return false;
       },
       [&](const CallbackRec& r) {
         MObject t(changed);
         auto f = static_cast<MDagMessage::MatrixModifiedFlags>(flags);
         reinterpret_cast<MDagMessage::MWorldMatrixModifiedFunction>(r.function)(t, f, r.clientData);
       });
}

}  // namespace

// ---- Registration ----------------------------------------------------------------------

MCallbackId MNodeMessage::addAttributeChangedCallback(MObject& node, MAttr2PlugFunction func, void* clientData,
                                                      MStatus* status) {
  // This one message carries both value changes and connection changes; notifyAttributeSet and
  // notifyConnection both cast back to MAttr2PlugFunction.
  return addNodeCallback(node, kAttrChangedMsg, reinterpret_cast<void*>(func), clientData, status);
}

MCallbackId MNodeMessage::addAttributeAddedOrRemovedCallback(MObject& node, MAttrPlugFunction func, void* clientData,
                                                             MStatus* status) {
  return addNodeCallback(node, kAttrAddedRemovedMsg, reinterpret_cast<void*>(func), clientData, status);
}

MCallbackId MNodeMessage::addNodeDirtyCallback(MObject& node, MMessage::MNodeFunction func, void* clientData,
                                               MStatus* status) {
  return addNodeCallback(node, kNodeDirtyMsg, reinterpret_cast<void*>(func), clientData, status);
}

MCallbackId MNodeMessage::addNodeDirtyPlugCallback(MObject& node, MMessage::MNodePlugFunction func, void* clientData,
                                                   MStatus* status) {
  return addNodeCallback(node, kNodeDirtyPlugMsg, reinterpret_cast<void*>(func), clientData, status);
}

MCallbackId MNodeMessage::addNameChangedCallback(MObject& node, MMessage::MNodeStringFunction func, void* clientData,
                                                 MStatus* status) {
  return addNodeCallback(node, kNameChangedMsg, reinterpret_cast<void*>(func), clientData, status);
}

MCallbackId MNodeMessage::addNodePreRemovalCallback(MObject& node, MMessage::MNodeFunction func, void* clientData,
                                                    MStatus* status) {
  return addNodeCallback(node, kPreRemovalMsg, reinterpret_cast<void*>(func), clientData, status);
}

MCallbackId MDGMessage::addNodeAddedCallback(MMessage::MNodeFunction func, const MString& nodeType, void* clientData,
                                             MStatus* status) {
  return addGraphCallback(kNodeAddedMsg, reinterpret_cast<void*>(func), nodeType.str(), clientData, status);
}

MCallbackId MDGMessage::addNodeRemovedCallback(MMessage::MNodeFunction func, const MString& nodeType,
                                               void* clientData, MStatus* status) {
  return addGraphCallback(kNodeRemovedMsg, reinterpret_cast<void*>(func), nodeType.str(), clientData, status);
}

MCallbackId MDGMessage::addConnectionCallback(MMessage::MPlugFunction func, void* clientData, MStatus* status) {
  // The type filter is empty because a connection involves two nodes; notifyConnection matches on
  // the message alone.
  return addGraphCallback(kConnectionMsg, reinterpret_cast<void*>(func), std::string(), clientData, status);
}

MCallbackId MDagMessage::addWorldMatrixModifiedCallback(MDagPath& instance, MWorldMatrixModifiedFunction func,
                                                        void* clientData, MStatus* status) {
  if (!func || !instance.isValid()) {
    if (status) *status = MS::kInvalidParameter;
    return 0;
  }
  CallbackRec rec;
  rec.kind = CallbackKind::Node;
  rec.message = kWorldMatrixMsg;
  rec.function = reinterpret_cast<void*>(func);
  rec.clientData = clientData;
  rec.node = nodeOf(instance.node());
  // The path's nodes are recorded at registration, and fireWorldMatrix compares against this list
  // instead of using onNode.
  rec.path = Access::nodes(instance);
  if (status) *status = MS::kSuccess;
  return host().addCallback(std::move(rec));
}

// ---- Firing ---------------------------------------------------------------------------

namespace mayahost {
namespace detail {

// Reports a set value in three steps: the attribute message on the node itself, then dirtiness
// through everything downstream, then the matrix message if the node is a transform and the
// attribute feeds its matrix. With no callbacks registered the whole walk is skipped, as its only
// effect is to call them.
void notifyAttributeSet(Host& h, const PlugRef& p) {
  if (h.callbacks.empty() || !p.node) return;
  MPlug plug = plugOf(p), none;
  fire(h, p.node, [&](const CallbackRec& r) { return onNode(r, kAttrChangedMsg, p.node); },
       [&](const CallbackRec& r) {
         reinterpret_cast<MNodeMessage::MAttr2PlugFunction>(r.function)(MNodeMessage::kAttributeSet, plug, none,
                                                                        r.clientData);
       });
  propagateDirty(h, p);
  if (p.node->type->isDag && nodeIsA(p.node, "transform"))
    if (int flags = matrixFlags(p.attr)) fireWorldMatrix(h, p.node, flags);
}

// Each end is told from its own side: its own plug comes first and the other plug second, both for
// the plug-in nodes and for the attribute messages.
void notifyConnection(Host& h, const PlugRef& src, const PlugRef& dst, bool made) {
  MPlug s = plugOf(src), d = plugOf(dst);
  // The plug-in nodes hear of it first.
  if (made) {
    if (src.node->user) src.node->user->connectionMade(s, d, true);
    if (dst.node->user) dst.node->user->connectionMade(d, s, false);
  } else {
    if (src.node->user) src.node->user->connectionBroken(s, d, true);
    if (dst.node->user) dst.node->user->connectionBroken(d, s, false);
  }
  // This test has to follow the plug-in node calls, which are due even when no callback is
  // registered.
  if (h.callbacks.empty()) return;
  int base = made ? MNodeMessage::kConnectionMade : MNodeMessage::kConnectionBroken;
  auto srcMsg = static_cast<MNodeMessage::AttributeMessage>(base | MNodeMessage::kOtherPlugSet);
  // The incoming flag is how a callback on the destination tells its message from the one the
  // source gets; the other bits are the same.
  auto dstMsg = static_cast<MNodeMessage::AttributeMessage>(base | MNodeMessage::kOtherPlugSet |
                                                            MNodeMessage::kIncomingDirection);
  fire(h, src.node, [&](const CallbackRec& r) { return onNode(r, kAttrChangedMsg, src.node); },
       [&](const CallbackRec& r) { reinterpret_cast<MNodeMessage::MAttr2PlugFunction>(r.function)(srcMsg, s, d, r.clientData); });
  fire(h, dst.node, [&](const CallbackRec& r) { return onNode(r, kAttrChangedMsg, dst.node); },
       [&](const CallbackRec& r) { reinterpret_cast<MNodeMessage::MAttr2PlugFunction>(r.function)(dstMsg, d, s, r.clientData); });
  fireGraph(h, [&](const CallbackRec& r) { return r.message == kConnectionMsg; },
       [&](const CallbackRec& r) { reinterpret_cast<MMessage::MPlugFunction>(r.function)(s, d, made, r.clientData); });
  // Dirtiness starts at the destination only, since making or breaking a connection changes the
  // value arriving there and not the source's.
  propagateDirty(h, dst);
}

void notifyNodeAdded(Host& h, const NodePtr& node) {
  if (h.callbacks.empty()) return;
  fireGraph(h, [&](const CallbackRec& r) { return r.message == kNodeAddedMsg && typeMatches(r.typeFilter, node); },
       [&](const CallbackRec& r) {
         MObject o(node);
         reinterpret_cast<MMessage::MNodeFunction>(r.function)(o, r.clientData);
       });
}

// The node's own pre-removal callbacks run before the graph-wide removal callbacks, and both
// receive the same object.
void notifyNodeRemoved(Host& h, const NodePtr& node) {
  if (h.callbacks.empty()) return;
  MObject o(node);
  fire(h, node, [&](const CallbackRec& r) { return onNode(r, kPreRemovalMsg, node); },
       [&](const CallbackRec& r) { reinterpret_cast<MMessage::MNodeFunction>(r.function)(o, r.clientData); });
  fireGraph(h, [&](const CallbackRec& r) { return r.message == kNodeRemovedMsg && typeMatches(r.typeFilter, node); },
       [&](const CallbackRec& r) { reinterpret_cast<MMessage::MNodeFunction>(r.function)(o, r.clientData); });
}

void notifyRenamed(Host& h, const NodePtr& node, const std::string& oldName) {
  if (h.callbacks.empty()) return;
  MObject o(node);
  MString old(oldName);
  fire(h, node, [&](const CallbackRec& r) { return onNode(r, kNameChangedMsg, node); },
       [&](const CallbackRec& r) { reinterpret_cast<MMessage::MNodeStringFunction>(r.function)(o, old, r.clientData); });
}

void notifyAttributeAddedOrRemoved(Host& h, const NodePtr& node, const AttributeData* attr, bool added) {
  if (h.callbacks.empty()) return;
  PlugRef r;
  r.node = node;
  r.attr = attr;
  // No particular element is meant, so each array level of the plug gets index -1.
  r.indices.assign(static_cast<size_t>(attr->arrayDepth()), -1);
  MPlug plug = plugOf(r);
  auto msg = added ? MNodeMessage::kAttributeAdded : MNodeMessage::kAttributeRemoved;
  fire(h, node, [&](const CallbackRec& c) { return onNode(c, kAttrAddedRemovedMsg, node); },
       [&](const CallbackRec& c) { reinterpret_cast<MNodeMessage::MAttrPlugFunction>(c.function)(msg, plug, c.clientData); });
}

// Reports every matrix flag, since the caller does not say which part of the transform changed.
void notifyDagChanged(Host& h, const NodePtr& node) {
  if (h.callbacks.empty()) return;
  fireWorldMatrix(h, node, MDagMessage::kAll);
}

void notifyTimeChanged(Host& h) {
  if (h.callbacks.empty()) return;
  // The curves are gathered before any callback runs, because a callback may change the node list
  // while it is being walked.
  std::vector<NodePtr> curves;
  for (const auto& n : h.nodes)
    if (isTimeDrivenCurve(h, n)) curves.push_back(n);
  for (const auto& curve : curves) {
    // A callback fired for an earlier curve may have removed this one.
    if (!curve->alive) continue;
    PlugRef output;
    output.node = curve;
    output.attr = curve->findAttribute("output").get();
    if (!output.attr) continue;
    // The transforms whose matrix attributes the curve reached move.
    std::vector<std::pair<NodePtr, int>> moved;
    // Flags are merged per transform: a curve that reaches translateX and translateY of one
    // transform causes a single matrix message carrying both bits. The merging is per curve, so a
    // transform driven by two curves hears twice.
    for (const PlugRef& p : propagateDirty(h, output)) {
      if (!p.node->type->isDag || !nodeIsA(p.node, "transform")) continue;
      const int flags = matrixFlags(p.attr);
      if (!flags) continue;
      auto it = std::find_if(moved.begin(), moved.end(), [&](const auto& m) { return m.first == p.node; });
      if (it == moved.end()) moved.emplace_back(p.node, flags);
      else it->second |= flags;
    }
    // Sent after the reached plugs have all been examined, so each message carries the complete
    // set of flags for this curve.
    for (const auto& [transform, flags] : moved) fireWorldMatrix(h, transform, flags);
  }
}

}  // namespace detail
}  // namespace mayahost
