#pragma once
// The render stamp: one line of text burnt into the bottom right corner of
// a rendered image, half-transparent white, in a small bitmap font
// (StampFont.h). Its text comes from the render settings
// ("renderStampText") with tokens expanded at every draw:
//
//   %%  a '%'                   %b  the plug-in version
//   %c  the CPU name            %d  the local date and time (strftime "%c")
//   %g  the selected GPUs       %h  the hardware rendering (CPU, GPUs or both)
//   %i  the computer's name     %r  "CPU", "GPU" or "CPU/GPU"
//   %pp the passes rendered     %pt the render time, h:mm:ss
//   %sl the scene's lights      %so the scene's objects
//
// Any other character after '%' keeps both; %p or %s with another
// character (or at the end) gives nothing and takes that character.
//
// Each output of a render (MarloxAOV) owns one; the hardware, CPU, GPU and
// computer names are found on first use and kept for the render.

#include <string>

#include <maya/MString.h>

class MarloxContext;

class RenderStamp {
 public:
  // The hardware the render uses: 0 not known yet, 1 the CPU alone, 2 GPUs
  // alone, 3 both.
  enum Mode { kUnknown = 0, kCpu = 1, kGpu = 2, kCpuAndGpu = 3 };

  RenderStamp();
  virtual ~RenderStamp();

  // Draws the expanded text right-aligned into the bottom 14 rows of the
  // width x height float RGBA image, whose rows run from the top, or from
  // the bottom when flip is set. Nothing for an empty text.
  void draw(MarloxContext& context, float* pixels, int width, int height, bool flip, const MString& text);
  // The text with its tokens expanded for the context.
  std::string expandText(MarloxContext& context, const MString& text);

  // The names, found on first use: the CPU ("Unknown CPU" when the system
  // does not tell), the selected GPUs (selectedGpuDescription), the
  // computer.
  const std::string& cpuName();
  const std::string& gpuNames();
  const std::string& computerName();
  // The hardware mode, from the render devices' creation flags on first use.
  Mode mode();

  // The total width of the text's glyphs in pixels.
  static int textWidth(const std::string& text);

 private:
  // Blends one glyph, atlas columns atlasX... and rows atlasY..., at column
  // x and row y from the top of the image being drawn.
  void drawGlyph(int x, int y, int atlasX, int atlasY, int width, int height, float opacity);

  int mode_ = kUnknown;
  std::string gpuDescription_;
  bool gpuKnown_ = false;
  std::string cpuName_;
  bool cpuKnown_ = false;
  std::string computerName_;
  bool computerKnown_ = false;
  // The image being drawn into.
  float* target_ = nullptr;
  int targetWidth_ = 0;
  int targetHeight_ = 0;
  bool targetFlipped_ = false;
};

// The selected render devices as the stamp names them: "not used" when none
// is selected; else the first selected device's name, " x N" when N
// selected devices share it, and " + M other" for the M others. Runs MEL:
// main thread.
std::string selectedGpuDescription();
