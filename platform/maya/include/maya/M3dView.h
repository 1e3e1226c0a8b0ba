#pragma once
// A 3D view: the drawing area of one model panel. The host's views are its
// model panels, in the order they were made; each may name a Viewport 2.0
// render override that draws it ("" for the host's own drawing).

#include <string>

#include <maya/MDagPath.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT M3dView {
 public:
  enum DisplayStyle { kBoundingBox, kFlatShaded, kGouraudShaded, kWireFrame, kPoints };
  enum DisplayStatus { kActive, kLive, kDormant, kInvisible, kHilite, kTemplate, kLead, kActiveTemplate,
                       kActiveComponent, kNoStatus };

  M3dView() = default;

  // The legacy viewport's OpenGL drawing. beginGL makes the view's OpenGL
  // context current (made once per view, offscreen, on the X display that
  // DISPLAY names); with no display it fails (kFailure) and nothing is to
  // be drawn. endGL releases the context.
  MStatus beginGL();
  MStatus endGL();

  static unsigned int numberOf3dViews();
  // The view of the index-th model panel; kInvalidParameter when there is none.
  static MStatus get3dView(unsigned int index, M3dView& view);
  static MStatus getM3dViewFromModelPanel(const MString& modelPanelName, M3dView& view);
  // The view of the first model panel (kFailure when there is none).
  static M3dView active3dView(MStatus* status = nullptr);

  // The render override drawing the view; "" when the host draws it itself.
  // kFailure for a view that belongs to no panel (any more).
  MString renderOverrideName(MStatus* status = nullptr) const;
  MStatus setRenderOverrideName(const MString& name);
  // The camera the view looks through (lookThru sets it; persp at first):
  // the path of its shape. kFailure for a view of no panel or a camera
  // that is gone.
  MStatus getCamera(MDagPath& camera) const;
  MStatus setCamera(const MDagPath& camera);

  // How the panel draws its objects (a view of no panel answers
  // kGouraudShaded). activeOnly asks for the selected objects alone, which
  // the stand-in does not distinguish: the panel's style changes either way.
  DisplayStyle displayStyle(MStatus* status = nullptr) const;
  MStatus setDisplayStyle(DisplayStyle style, bool activeOnly = true);
  // The panel's size in pixels (0 for a view of no panel).
  int portWidth(MStatus* status = nullptr) const;
  int portHeight(MStatus* status = nullptr) const;
  // Asks for a redraw at the host's next chance; any thread. The host
  // counts the requests per panel (mayahost/ModelPanels.h).
  void scheduleRefresh();
  // Redraws the panel now (one Viewport 2.0 frame); main thread.
  MStatus refresh(bool all = false, bool force = false);

 private:
  std::string panel_;
};
