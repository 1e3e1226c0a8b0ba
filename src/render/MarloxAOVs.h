#pragma once
// The render outputs (AOVs): the fixed table of the twelve outputs a render
// can produce, which of them the user chose, and which one the Render View
// shows. The render-settings node's AOV attributes are made from it; the
// production and batch renders enable the outputs' frame buffers from it,
// read every active output into its pixels after a pass (with the render
// stamp), show one in the Render View and write the image files.
//
// A table is read and written by the thread that runs its render (the
// render thread during production passes, the main thread for set-up, the
// Render View and the files); it has no lock of its own.

#include <cstddef>
#include <memory>
#include <vector>

#include <maya/MFnDependencyNode.h>
#include <maya/MString.h>

#include <OpenImageIO/typedesc.h>

#include "context/MarloxContext.h"
#include "context/PixelBuffer.h"

class RenderStamp;

// A render region: inclusive pixel bounds left, right, top, bottom, rows
// counted from the bottom of the image; the whole image of width w and
// height h is {0, w-1, h-1, 0}.
using RenderRegion = MarloxContext::Region;

// Starts a Render View render of a width x height image, of the region when
// one is given, with immediate feedback; doNotClearBackground keeps what
// the view shows until new pixels come.
void startRenderViewRender(unsigned width, unsigned height, const RenderRegion* region, bool doNotClearBackground);

class MarloxAOV {
 public:
  MarloxAOV(int id, const char* name, const char* displayName, const char* attribute,
            const char* const (&channels)[4], OIIO::TypeDesc pixelType);
  virtual ~MarloxAOV();

  // A copy has the names, channels, pixel type, choice, region, frame size
  // and pixels; no stamp text and no stamp.
  MarloxAOV(const MarloxAOV& other);
  MarloxAOV& operator=(const MarloxAOV& other);

  // The number of channel names (the non-null ones).
  int channelCount() const;
  // Whether the region holds no pixel (a zero or inverted width or height).
  bool regionEmpty() const;
  // Pixels for the whole region.
  bool allocated() const;

  // When active, allocated and with a region: reads the output's frame
  // buffer for the region, rows from the bottom when flip is set, with the
  // opacity as alpha and (for the colour) shadows composited; then, for a
  // region that covers the whole frame, draws the stamp text.
  void readFrameBuffer(MarloxContext& context, bool flip);
  // Shows the pixels (read flipped) in the Render View's region and
  // refreshes the whole image. Main thread.
  void sendToRenderView();
  // The path of this output's file in a folder of its own name beside the
  // path's file (C:/images/scene.0001.png gives C:/images/color/scene.0001.png);
  // the folder is made.
  MString outputPath(const MString& path) const;
  // Writes the region's pixels: at the path when single, else at the
  // output's own path; the colour of a layered format (code 36) also at the
  // path itself. Nothing for an inactive or unallocated output. False when
  // a write failed (reported).
  bool writeImage(const MString& path, bool single, int formatCode) const;

  int id = 0;              // also the index of the context's per-AOV arrays
  MString attribute;       // its boolean attribute on the render-settings node
  MString displayName;     // its label in the choice of the displayed AOV
  MString name;            // its file and folder name
  MString stampText;       // the render stamp (empty: none)
  const char* channels[4] = {nullptr, nullptr, nullptr, nullptr};
  OIIO::TypeDesc pixelType;
  bool active = false;     // rendered and written
  PixelBuffer pixels;      // float RGBA for the region, top row first unless read flipped
  RenderRegion region;
  int frameWidth = 0;      // the size of the whole image
  int frameHeight = 0;
  std::unique_ptr<RenderStamp> stamp;
};

class MarloxAOVs {
 public:
  static constexpr int kCount = 12;
  // The ids that the render context reads by id.
  static constexpr int kColor = 0;
  static constexpr int kOpacity = 1;
  static constexpr int kShadowCatcher = 10;
  static constexpr int kBackground = 11;

  // The twelve outputs in id order, all inactive; the colour is shown.
  MarloxAOVs();
  virtual ~MarloxAOVs();

  // Adds to the node type being initialised one boolean input attribute per
  // output, named like its attribute, then the enum
  // "aovDisplayedInRenderView" ("aovdiv") of their display names.
  void registerAttributes();

  // The choices from the render-settings node: the shown output (the colour
  // when the value names no output), then each output's flag. Colour,
  // opacity and the shown output are always active.
  void readFromGlobals(const MFnDependencyNode& globals);

  // Marks the active outputs enabled in the render context (clears nothing).
  void enableInContext(MarloxContext& context) const;

  // The region and the frame size, for the table and every output.
  void setRegion(const RenderRegion& region, int frameWidth, int frameHeight);
  // The stamp text of every output.
  void setRenderStampText(const MString& text);
  // Pixels for the region of every active output with a region, and a new
  // render stamp each.
  void allocatePixels();
  // MarloxAOV::readFrameBuffer of every output.
  void readFrameBuffers(MarloxContext& context, bool flip);
  // The output the Render View shows.
  MarloxAOV& renderViewAOV();

  // Writes the active outputs for the frame whose path is given: one
  // multi-layer file at the path when the format is OpenEXR, else one file
  // per output (in its own folder beside the path, or at the path when only
  // one output is active). False when a write failed (reported).
  bool writeImages(const MString& path, int formatCode) const;

  std::size_t count() const { return aovs_.size(); }
  MarloxAOV& aov(std::size_t index) { return aovs_[index]; }
  const MarloxAOV& aov(std::size_t index) const { return aovs_[index]; }
  short displayedAov() const { return displayedAov_; }
  const RenderRegion& region() const { return region_; }

 private:
  RenderRegion region_;
  std::vector<MarloxAOV> aovs_;
  short displayedAov_ = 0;
};
