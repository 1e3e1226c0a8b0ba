#pragma once
// The render outputs (AOVs): the fixed table of the twelve outputs a render
// can produce, which of them the user chose, and which one the Render View
// shows. The render-settings node's AOV attributes are made from it.

#include <cstddef>
#include <vector>

#include <maya/MFnDependencyNode.h>
#include <maya/MString.h>

#include <OpenImageIO/typedesc.h>

#include "context/PixelBuffer.h"

class MarloxContext;

class MarloxAOV {
 public:
  MarloxAOV(int id, const char* name, const char* displayName, const char* attribute,
            const char* const (&channels)[4], OIIO::TypeDesc pixelType);
  virtual ~MarloxAOV();

  MarloxAOV(const MarloxAOV&) = default;
  MarloxAOV& operator=(const MarloxAOV&) = default;

  // The number of channel names (the non-null ones).
  int channelCount() const;

  // Reads the output from the render context into pixels: the context's
  // region when it renders one, else the whole frame; opacity in the alpha
  // channel and, for the colour, shadows composited. frameWidth and
  // frameHeight become the size read (0 x 0 for a context without a size;
  // a bad region is reported and leaves the pixels as they were).
  void read(MarloxContext& context, bool flip);

  int id = 0;              // also the index of the context's per-AOV arrays
  MString attribute;       // its boolean attribute on the render-settings node
  MString displayName;     // its label in the choice of the displayed AOV
  MString name;            // its file and folder name
  MString stampText;       // the render stamp (empty: none)
  const char* channels[4] = {nullptr, nullptr, nullptr, nullptr};
  OIIO::TypeDesc pixelType;
  bool active = false;     // rendered and written
  int frameWidth = 0;      // the size of what pixels holds
  int frameHeight = 0;
  PixelBuffer pixels;      // float RGBA, top row first unless read flipped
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

  // The choices from the render-settings node: the shown output, then each
  // output's flag. Colour, opacity and the shown output are always active.
  void readFromGlobals(const MFnDependencyNode& globals);

  // Marks the active outputs enabled in the render context (clears nothing).
  void enableInContext(MarloxContext& context) const;
  // Reads every active output from the render context (MarloxAOV::read).
  void read(MarloxContext& context, bool flip);

  std::size_t count() const { return aovs_.size(); }
  MarloxAOV& aov(std::size_t index) { return aovs_[index]; }
  const MarloxAOV& aov(std::size_t index) const { return aovs_[index]; }
  short displayedAov() const { return displayedAov_; }

 private:
  std::vector<MarloxAOV> aovs_;
  short displayedAov_ = 0;
};
