/*
 * Keeps a list of swatch generators, keyed by name, in the shared ui() state, and gives the swatch
 * renderer base class defaults that report no parallel rendering and ignore a cancel.
 */
#include <maya/MSwatchRenderBase.h>
#include <maya/MSwatchRenderRegister.h>

#include "internal/Ui.h"

using namespace mayahost::detail;

MSwatchRenderBase::MSwatchRenderBase(MObject dependNode, MObject renderNode, int imageResolution)
    : node_(dependNode), swatchNode_(renderNode), resolution_(imageResolution) {}

MSwatchRenderBase::~MSwatchRenderBase() = default;

bool MSwatchRenderBase::renderParallel() { return false; }

void MSwatchRenderBase::cancelParallelRendering() {}

// Names are unique: a second registration under the same name fails and the first one stays.
MStatus MSwatchRenderRegister::registerSwatchRender(MString swatchGenName, MSwatchRenderCreatorFnPtr fnPtr) {
  const std::string name = swatchGenName.str();
  if (name.empty() || !fnPtr) return MS::kFailure;
  auto& swatches = ui().swatches;
  for (const auto& s : swatches)
    if (s.name == name) return MS::kFailure;
  // Stored as a plain pointer, so it must be cast back to MSwatchRenderCreatorFnPtr before it is
  // called.
  void* creator = reinterpret_cast<void*>(fnPtr);
  swatches.push_back({name, registeringPlugin(host(), creator), creator});
  return MS::kSuccess;
}

MStatus MSwatchRenderRegister::unregisterSwatchRender(MString swatchGenName) {
  auto& swatches = ui().swatches;
  for (auto it = swatches.begin(); it != swatches.end(); ++it) {
    if (it->name != swatchGenName.str()) continue;
    // Erasing invalidates the iterator, so the loop must end here.
    swatches.erase(it);
    return MS::kSuccess;
  }
  return MS::kFailure;
}
