#pragma once
// marlox: the render command. The plug-in's render procedures and the IPR's
// idle-time refresh drive rendering through it:
//
//   marlox -w 640 -h 480 -cam persp;          a production render of the current frame
//   marlox -w 640 -h 480 -cam persp -wfi;     ... returning when its images are written
//   marlox -wft;                              the next production render waits so
//   marlox -batch;                            every renderable camera and frame into files
//   marlox -ipr -s / -st / -p 1 / -ir / -re / -u   the interactive preview render
//   marlox -d 1;                              renderer tracing on (0: off)
//   marlox -eg 1;                             the glTF export translator on (0: off)
//   marlox -of "C:/folder";                   opens a folder in the file browser
//
// One branch runs per call, in this order of precedence: -d, -eg, -of,
// -ipr, -b, else the production render; flags of the other branches are
// ignored. The command keeps no state between calls; the one production
// render (and the one IPR) it starts are process-wide (RenderSessions.h).
//
// Sizes, cameras and regions are checked before anything renders: a width
// or height of 0 ("Invalid dimensions"), one beyond kMaxImageSide or images
// beyond kMaxImagePixels, a camera that is no camera ("Invalid camera") and
// a marked region that leaves the image fail the command with an error.
//
// Main thread only.

#include <cstdint>

#include <maya/MArgDatabase.h>
#include <maya/MArgList.h>
#include <maya/MCommonRenderSettingsData.h>
#include <maya/MDagPath.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

#include "render/MarloxAOVs.h"

class MarloxCmd : public MPxCommand {
 public:
  static constexpr const char* kCommandName = "marlox";
  // The largest image the command renders: a side, and pixels in all.
  static constexpr std::uint32_t kMaxImageSide = 32768;
  static constexpr std::uint64_t kMaxImagePixels = 8192ull * 8192ull;

  MarloxCmd() = default;
  ~MarloxCmd() override;

  MStatus doIt(const MArgList& args) override;

  static void* creator();
  // The flags, in order: -cam -l -w -h -ipr -p -s -st -re -ir -b -f -d -u
  // -of -wfi -wft -eg (with their long names).
  static MSyntax newSyntax();

  // -w and -h into width and height (set to 0 first by the caller): fails
  // with "Invalid dimensions" when either is 0, or with the limits when the
  // image is larger than the largest.
  static MStatus getResolution(const MArgDatabase& args, std::uint32_t& width, std::uint32_t& height);
  // The camera -cam names (a camera shape or its transform), as a path to
  // the shape; "Invalid camera" when it names nothing or no camera.
  static MStatus getCamera(const MArgDatabase& args, MDagPath& camera);
  // The name of the camera's transform: the camera name of image files.
  static MString getCameraName(const MDagPath& camera);
  // The Render View's marked region when the render globals'
  // "useRenderRegion" is on; the region is left as it is otherwise.
  static MStatus getRenderRegion(RenderRegion& region);
  // The current render layer as previous and target; -l names another
  // target, which is made current.
  static MStatus switchRenderLayer(const MArgDatabase& args, MString& previous, MString& target);
  // Makes the previous layer current again when the two differ.
  static MStatus restoreRenderLayer(const MString& previous, const MString& target);
  // The image file of a frame: in the host's temporary image folder when
  // temporary, else in its images folder; named after the image prefix (or
  // the scene) and the camera, as the render globals name files.
  static MString getFrameImageName(const MCommonRenderSettingsData& settings, int frame, const MString& cameraName,
                                   bool temporary);
  // Defines the Python function SendCommand(message), which sends a message
  // to the command port on 127.0.0.1 (nothing when the port is 0).
  static MStatus defineProgressSender(int port);
  // The -debug branch: renderer tracing into the trace folder, or off.
  static MStatus setTracing(const MArgDatabase& args);
  // The -openFolder branch.
  static MStatus openFolder(const MArgDatabase& args);
};

// The production branch of the command.
MStatus marloxProductionRender(const MArgDatabase& args);

// The production render's completion callback: writes the images of a
// rendered frame into the temporary image folder, ends the Render View
// render, restores the render layer and clears the production-active flag.
void saveProductionFrame(MarloxAOVs& aovs, const MCommonRenderSettingsData& settings, bool rendered,
                         const MDagPath& camera, const MString& previousLayer, const MString& targetLayer);

// Whether a production render is running (from its start until its
// completion callback); while it is, production requests do nothing.
bool productionRenderActive();
// Tests: forgets the production-active and wait-armed flags.
void resetRenderCommandState();
