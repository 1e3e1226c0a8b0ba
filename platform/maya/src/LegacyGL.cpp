// The legacy viewport's OpenGL bracket (M3dView::beginGL/endGL) on offscreen
// GLX pbuffers, and the test hook that draws one locator through it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <maya/M3dView.h>
#include <maya/MBoundingBox.h>
#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MPxLocatorNode.h>
#include <maya/MSelectionList.h>
#include <mayahost/LegacyDraw.h>

namespace {

// A pbuffer and the GLX context that draws into it, created and destroyed as a pair. contextOf
// stores a pair only once both exist.
struct ViewContext {
  GLXPbuffer buffer = 0;
  GLXContext context = nullptr;
};

// The X connection and what was made on it. A null display means nothing is open; config and views
// have meaning only for the display they came from.
struct GLState {
  Display* display = nullptr;
  std::string displayName;
  GLXFBConfig config = nullptr;
  std::map<std::string, ViewContext> views;  // by panel name
};

GLState& gl() {
  static GLState state;
  return state;
}

// An X protocol error (a refused pbuffer, say) must not end the process.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

bool openDisplay() {
  GLState& s = gl();
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  // The open connection is reused while DISPLAY keeps its value. When it changes, for example from
  // :1 to :2, everything made on the old connection is released first, since contexts and pbuffers
  // can't be carried to another.
  if (s.display && s.displayName == name) return true;
  mayahost::releaseLegacyContexts();
  XSetErrorHandler(ignoreXError);
  s.display = XOpenDisplay(name);
  if (!s.display) return false;
  s.displayName = name;
  const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8,
                            GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16, None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(s.display, DefaultScreen(s.display), attributes, &count);
  if (!configs || count == 0) {
    if (configs) XFree(configs);
    // Without a matching config the new connection is closed again. If it stayed open, the next
    // call would take the early return above and report success with a null config.
    mayahost::releaseLegacyContexts();
    return false;
  }
  s.config = configs[0];
  XFree(configs);
  return true;
}

ViewContext* contextOf(const std::string& panel) {
  if (!openDisplay()) return nullptr;
  GLState& s = gl();
  auto found = s.views.find(panel);
  if (found != s.views.end()) return &found->second;
  ViewContext view;
  const int size[] = {GLX_PBUFFER_WIDTH, mayahost::kLegacyViewSize, GLX_PBUFFER_HEIGHT, mayahost::kLegacyViewSize,
                      None};
  view.buffer = glXCreatePbuffer(s.display, s.config, size);
  // Xlib buffers requests, so the sync makes a protocol error from the pbuffer's creation arrive
  // here and not in a later, unrelated call.
  XSync(s.display, False);
  if (!view.buffer) return nullptr;
  view.context = glXCreateNewContext(s.display, s.config, GLX_RGBA_TYPE, nullptr, True);
  if (!view.context) {
    glXDestroyPbuffer(s.display, view.buffer);
    return nullptr;
  }
  // A std::map keeps its elements in place when others are added, so this pointer holds until
  // releaseLegacyContexts clears the map.
  return &(s.views[panel] = view);
}

}  // namespace

MStatus M3dView::beginGL() {
  ViewContext* view = contextOf(panel_);
  if (!view) return MS::kFailure;
  // The pbuffer is both draw and read drawable, so glReadPixels reads back what the same bracket
  // drew.
  if (!glXMakeContextCurrent(gl().display, view->buffer, view->buffer, view->context)) return MS::kFailure;
  return MS::kSuccess;
}

MStatus M3dView::endGL() {
  GLState& s = gl();
  if (s.display) glXMakeContextCurrent(s.display, None, None, nullptr);
  return MS::kSuccess;
}

namespace mayahost {

// Counts pixels with any non-zero red, green or blue. Alpha is left out because the clear sets it
// to 1 everywhere. An empty buffer gives 0, and bytes that don't fill a pixel are skipped.
int LegacyDraw::litPixels() const {
  int lit = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    if (rgba[i] || rgba[i + 1] || rgba[i + 2]) ++lit;
  return lit;
}

// Prepares the view in one bracket, lets the locator draw, then reads the pixels in a second. Each
// early return leaves result.drawn unset by this function; it becomes true only after the read.
LegacyDraw drawLegacyLocator(const std::string& shapePath, M3dView::DisplayStyle style,
                             M3dView::DisplayStatus status) {
  LegacyDraw result;
  MSelectionList list;
  MDagPath path;
  if (!list.add(MString(shapePath.c_str())) || !list.getDagPath(0, path)) return result;
  auto* locator = dynamic_cast<MPxLocatorNode*>(MFnDependencyNode(path.node()).userNode());
  if (!locator) return result;
  M3dView view = M3dView::active3dView();
  if (!view.beginGL()) return result;

  const MBoundingBox box = locator->boundingBox();
  double extent = 1.0;
  if (!box.isEmpty()) {
    const MPoint lo = box.min(), hi = box.max();
    // The largest absolute coordinate sets the half-width of the view. A box from (-2, 0, -1) to
    // (1, 3, 0) gives 3, so x and y span -3 to 3 and depth -12 to 12. The 1e-3 floor keeps a box
    // collapsed to the origin from giving glOrtho a zero-sized volume.
    extent = std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(lo.z), std::fabs(hi.x), std::fabs(hi.y),
                       std::fabs(hi.z), 1e-3});
  }
  glViewport(0, 0, kLegacyViewSize, kLegacyViewSize);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-extent, extent, -extent, extent, -4 * extent, 4 * extent);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotated(30, 1, 0, 0);
  glColor3f(1, 1, 1);
  // Viewport, matrices and colour are state of the context, so they survive this release and are
  // there again when the locator opens its own bracket on the same view.
  view.endGL();

  locator->draw(view, path, style, status);

  // The locator's bracket has to be closed by now, so the panel's context is made current again
  // before reading.
  if (!view.beginGL()) return result;
  glFinish();
  result.width = result.height = kLegacyViewSize;
  result.rgba.assign(static_cast<size_t>(kLegacyViewSize) * kLegacyViewSize * 4, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kLegacyViewSize, kLegacyViewSize, GL_RGBA, GL_UNSIGNED_BYTE, result.rgba.data());
  view.endGL();
  result.drawn = true;
  return result;
}

void releaseLegacyContexts() {
  GLState& s = gl();
  if (s.display) {
    // The order matters: the context is let go before it is destroyed, and the connection closes
    // last because the destroy calls need it.
    glXMakeContextCurrent(s.display, None, None, nullptr);
    for (auto& [panel, view] : s.views) {
      glXDestroyContext(s.display, view.context);
      glXDestroyPbuffer(s.display, view.buffer);
    }
    XCloseDisplay(s.display);
  }
  s.views.clear();
  s.display = nullptr;
  s.displayName.clear();
  s.config = nullptr;
}

}  // namespace mayahost
