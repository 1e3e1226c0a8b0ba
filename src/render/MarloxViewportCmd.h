#pragma once
// The command marloxViewport: controls the viewport renderer of one model
// panel. Flags, each applied in this order whatever their order on the
// command line: -cl/-clear empties the animation frame cache, -c/-cache
// (bool) turns it on or off, -vm/-viewportMode (name) sets the render mode,
// -rf/-refresh opens or closes the shader-cache warning window. Without
// -p/-panel, or for a panel without a viewport renderer, nothing happens
// and the command succeeds. Not undoable; sets no result.

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

class MarloxViewportCmd : public MPxCommand {
 public:
  static constexpr const char* kCommandName = "marloxViewport";

  MStatus doIt(const MArgList& args) override;

  static void* creator();
  // -p -cl -c -vm -rf, with their long names.
  static MSyntax newSyntax();
};

// The render mode of a name: "globalIllumination" 1, "directIllumination"
// 2, "directIlluminationNoShadow" 3, "wireframe" 4, "materialId" 5,
// "position" 6, "normal" 7, "texcoord" 8, "ambientOcclusion" 9, compared
// exactly. Any other name is logged as an error and gives 1.
int parseViewportMode(const MString& name);
