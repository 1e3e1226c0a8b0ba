#pragma once
// The image comparing command, QELImageComparing, for automated render
// tests: how far images rendered on the GPU, the CPU and both together
// ("mixed") are from their base images, and how far the GPU image is from
// the CPU and mixed ones; or, with -qelPluginDetails, the plug-in's version
// details. It keeps no state and is not undoable.
//
// Flags: -iGU/-imageGPU, -bG/-baseGPU, -iC/-imageCPU, -bC/-baseCPU,
// -iM/-imageMixed, -bM/-baseMixed (image paths), -pD/-qelPluginDetails.
// Result: five doubles, one per pair (GPU/base, CPU/base, mixed/base,
// GPU/CPU, GPU/mixed), each compareImages of the pair or -1 when a flag of
// the pair is missing; with -pD the strings: plug-in version, renderer API
// version ("0x" and hexadecimal digits) and host API version.

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

// The mean absolute colour difference of two image files in percent of full
// scale: over every pixel, the mean of the red, green and blue differences
// of their 8-bit values over 255; the mean over the pixels, times 100. -1
// when a path is empty or an image is empty or cannot be read, -2 when the
// sizes differ.
float compareImages(const MString& pathA, const MString& pathB);

class MarloxImageComparing : public MPxCommand {
 public:
  static constexpr const char* kCommandName = "QELImageComparing";

  MarloxImageComparing() = default;
  ~MarloxImageComparing() override;

  MStatus doIt(const MArgList& args) override;
  bool isUndoable() const override { return false; }

  static void* creator();
  static MSyntax newSyntax();
};
