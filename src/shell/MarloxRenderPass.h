#pragma once
// The render-pass node, "QELRenderPass": a dependency node with no
// attributes and no behaviour of its own.

#include <maya/MPxNode.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

class MarloxRenderPass : public MPxNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C55;
  static const MTypeId id;
  static const MString kTypeName;  // "QELRenderPass"

  MarloxRenderPass() = default;
  ~MarloxRenderPass() override;

  static void* creator();
  // Adds nothing.
  static MStatus initialize();
};
