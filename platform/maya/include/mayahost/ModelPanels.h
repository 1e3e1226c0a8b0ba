#pragma once
// Model panels as Viewport 2.0 draws them, for tests and the host program;
// main thread only unless said otherwise.
//
// Each model panel (mayahost/Ui.h makes and removes them) has a size, a
// camera (lookThru), a display style, a renderer ("vp2Renderer" for
// Viewport 2.0, the default) and a render override name. drawPanel runs
// one frame as Viewport 2.0 does: with a registered override named by the
// panel, the override's setup (panel name), its operation iterator with
// each operation run by its type, then its cleanup; then the panel's
// post-render callbacks. The frame is composed in software into a float
// RGBA target of the panel's size, top row first:
// - a clear (quad and scene renders with a clear mask) fills the target
//   with the clear colour, or with its vertical gradient;
// - a quad render copies the texture that its shader's effect reads
//   ("colorTexture" of an effect file) over the whole target, texel by
//   nearest texel, top row first: a software copy that stands for the
//   quad blit. A null shader draws nothing;
// - a scene render draws no geometry: the stand-in rasterises none. Its UI
//   items (pre- or post-scene UI in the filter, or no filter) are the grid,
//   a line of colour (0.5, 0.5, 0.5) every 16 pixels unless grid is
//   excluded, and the manipulator, a cross of colour (1, 1, 0) through the
//   centre unless manipulators are excluded;
// - the HUD is a 4 x 4 block of colour (0, 1, 0) at the bottom left;
// - a present target makes the target the panel's image.
// Without an override (or with another renderer) the host draws the
// clear, the UI items and the HUD itself.
//
// Callbacks fire as in the host: renderer changed and render override
// changed when they change, camera changed on lookThru and
// M3dView::setCamera, view destroyed when the panel is removed, post
// render after each frame.

#include <string>
#include <vector>

#include <maya/MTypes.h>

namespace mayahost {

inline constexpr const char* kViewport2Renderer = "vp2Renderer";
inline constexpr const char* kLegacyRenderer = "base_OpenGL_Renderer";

// Each answers false (or a zero) for a panel that does not exist.
OPENMAYA_EXPORT bool setPanelSize(const std::string& panel, int width, int height);
OPENMAYA_EXPORT bool panelSize(const std::string& panel, int& width, int& height);
// M3dView::DisplayStyle values.
OPENMAYA_EXPORT bool setPanelDisplayStyle(const std::string& panel, int style);
OPENMAYA_EXPORT int panelDisplayStyle(const std::string& panel);
OPENMAYA_EXPORT bool setPanelRenderer(const std::string& panel, const std::string& renderer);
OPENMAYA_EXPORT std::string panelRenderer(const std::string& panel);
// The camera the panel looks through (its transform's name).
OPENMAYA_EXPORT std::string panelCamera(const std::string& panel);

// One frame of a panel.
struct OPENMAYA_EXPORT PanelFrame {
  bool drawn = false;        // false: no such panel
  bool usedOverride = false; // the panel's override drew it
  bool setupFailed = false;  // its setup failed: nothing else ran, the image is kept
  // The names of the operations run, in order.
  std::vector<std::string> operations;
  // The panel's image after the frame.
  int width = 0;
  int height = 0;
  std::vector<float> pixels;
};
OPENMAYA_EXPORT PanelFrame drawPanel(const std::string& panel);
// Every model panel once, in creation order; the frames drawn.
OPENMAYA_EXPORT int drawAllPanels();

// The panel's image: width x height float RGBA pixels, top row first
// (empty before its first frame).
OPENMAYA_EXPORT std::vector<float> panelImage(const std::string& panel, int* width = nullptr, int* height = nullptr);
// Writes it through OpenImageIO (the format by the extension); false with
// the reason when the panel has no image or the file cannot be written.
OPENMAYA_EXPORT bool savePanelImage(const std::string& panel, const std::string& path, std::string* error = nullptr);

// The refreshes that M3dView::scheduleRefresh asked for since the last
// take (thread-safe).
OPENMAYA_EXPORT int takeScheduledRefreshes(const std::string& panel);

// Playback, driven frame by frame: play and scrub set the states that
// MAnimControl answers; stepPlayback moves the current time one frame on
// (from the last frame of the playback range back to the first) and draws
// every panel.
OPENMAYA_EXPORT void setPlaying(bool playing);
OPENMAYA_EXPORT void setScrubbing(bool scrubbing);
OPENMAYA_EXPORT void stepPlayback();

}  // namespace mayahost
