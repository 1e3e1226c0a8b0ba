#pragma once
// The host library's own access to what its public classes keep and what
// the host has that plug-ins do not (paths from node lists, plugs from
// indices, selection items, data blocks, the material viewer's record).
// The public headers befriend this struct and nothing else. Internal to the
// host library; tests reach the same through <mayahost/Testing.h>.

#include <utility>
#include <vector>

#include <maya/MDagPath.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxRenderer.h>
#include <maya/MSelectionList.h>

namespace mayahost {
namespace detail {

struct Access {
  using SelectionItem = MSelectionList::Item;

  // A path from the top of the DAG down to its end node.
  static MDagPath dagPath(std::vector<MObject> nodes) { return MDagPath(std::move(nodes)); }
  static const std::vector<MObject>& nodes(const MDagPath& path) { return path.nodes_; }

  // A plug with its array indices, outermost first.
  static MPlug plug(const MObject& node, const MObject& attribute, std::vector<int> indices) {
    return MPlug(node, attribute, std::move(indices));
  }
  static const std::vector<int>& indices(const MPlug& plug) { return plug.indices_; }

  static const std::vector<SelectionItem>& items(const MSelectionList& list) { return list.items_; }
  // Appends the item; with merge, only when the list does not hold it yet.
  static void addItem(MSelectionList& list, const SelectionItem& item, bool merge) { list.addItem(item, merge); }

  static MDataBlock dataBlock(const MObject& node) { return MDataBlock(node); }
  static MDataHandle dataHandle(const MObject& node, const MObject& attribute, std::vector<int> indices,
                                bool output) {
    return MDataHandle(node, attribute, std::move(indices), output);
  }
  // What a data handle reads and writes: its node, attribute, array indices,
  // and whether it reads the stored value (an output) or through connections.
  static const MObject& node(const MDataHandle& h) { return h.node_; }
  static const MObject& attribute(const MDataHandle& h) { return h.attr_; }
  static const std::vector<int>& indices(const MDataHandle& h) { return h.indices_; }
  static bool isOutput(const MDataHandle& h) { return h.output_; }

  // What the material viewer was sent by the renderer (thread-safe).
  static unsigned int refreshCount(const MPxRenderer& renderer) { return renderer.refreshCount(); }
  static float lastProgress(const MPxRenderer& renderer) { return renderer.lastProgress(); }
  static std::vector<unsigned char> lastImage(const MPxRenderer& renderer, unsigned int* width,
                                              unsigned int* height, unsigned int* channels,
                                              unsigned int* bytesPerChannel) {
    return renderer.lastImage(width, height, channels, bytesPerChannel);
  }
  static void clearViewer(MPxRenderer& renderer) { renderer.clearViewer(); }
};

}  // namespace detail
}  // namespace mayahost
