/*
 * Answers queries and changes on a model panel through a view that holds just the panel's name.
 * Most methods look the name up again in the host's shared panel list on each call, so a view
 * whose panel has gone reports failure instead of using a stale record. A view gets its name by
 * index or by panel name before the other calls can succeed. Camera and override changes go
 * through host functions, while the display style is written straight into the record.
 */
#include <maya/M3dView.h>

#include <maya/MSelectionList.h>

#include <mayahost/ModelPanels.h>

#include "internal/Ui.h"

using namespace mayahost::detail;

namespace {

PanelRec* panelNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  for (auto& p : ui().panels)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace

unsigned int M3dView::numberOf3dViews() { return static_cast<unsigned int>(ui().panels.size()); }

// An index past the end leaves the caller's view as it was.
MStatus M3dView::get3dView(unsigned int index, M3dView& view) {
  const auto& panels = ui().panels;
  if (index >= panels.size()) return MS::kInvalidParameter;
  view.panel_ = panels[index].name;
  return MS::kSuccess;
}

MStatus M3dView::getM3dViewFromModelPanel(const MString& modelPanelName, M3dView& view) {
  if (!panelNamed(modelPanelName.str())) return MS::kInvalidParameter;
  view.panel_ = modelPanelName.str();
  return MS::kSuccess;
}

// The first panel in the list counts as the active one. With no panels the returned view is
// default-made and status is kFailure.
M3dView M3dView::active3dView(MStatus* status) {
  M3dView view;
  MStatus s = get3dView(0, view);
  if (status) *status = s ? MStatus(MS::kSuccess) : MStatus(MS::kFailure);
  return view;
}

MString M3dView::renderOverrideName(MStatus* status) const {
  PanelRec* p = panelNamed(panel_);
  if (status) *status = p ? MS::kSuccess : MS::kFailure;
  return p ? MString(p->renderOverride) : MString();
}

MStatus M3dView::setRenderOverrideName(const MString& name) {
  return changePanelOverride(panel_, name.str()) ? MS::kSuccess : MS::kFailure;
}

MStatus M3dView::getCamera(MDagPath& camera) const {
  PanelRec* p = panelNamed(panel_);
  if (!p) return MS::kFailure;
  MSelectionList list;
  if (!list.add(MString(p->camera)) || !list.getDagPath(0, camera)) return MS::kFailure;
  // The panel's camera name may lead to a transform, so the path is extended to its shape. The
  // last check is still needed because that shape may be something other than a camera.
  if (!camera.node().hasFn(MFn::kCamera) && !camera.extendToShape()) return MS::kFailure;
  return camera.node().hasFn(MFn::kCamera) ? MS::kSuccess : MS::kFailure;
}

MStatus M3dView::setCamera(const MDagPath& camera) {
  PanelRec* p = panelNamed(panel_);
  if (!p || !camera.isValid() || !camera.node().hasFn(MFn::kCamera)) return MS::kFailure;
  MDagPath transform = camera;
  transform.pop();
  // The panel stores the transform's name, not the shape's: for |persp|perspShape it is the
  // partial name of |persp|. A path with nothing above the camera is stored as it is.
  changePanelCamera(panel_, (transform.length() > 0 ? transform : camera).partialPathName().str());
  return MS::kSuccess;
}

M3dView::DisplayStyle M3dView::displayStyle(MStatus* status) const {
  PanelRec* p = panelNamed(panel_);
  if (status) *status = p ? MS::kSuccess : MS::kFailure;
  return p ? static_cast<DisplayStyle>(p->displayStyle) : kGouraudShaded;
}

MStatus M3dView::setDisplayStyle(DisplayStyle style, bool) {
  PanelRec* p = panelNamed(panel_);
  // The range test relies on kBoundingBox and kPoints being the lowest and highest styles.
  if (!p || style < kBoundingBox || style > kPoints) return MS::kFailure;
  p->displayStyle = style;
  return MS::kSuccess;
}

int M3dView::portWidth(MStatus* status) const {
  PanelRec* p = panelNamed(panel_);
  if (status) *status = p ? MS::kSuccess : MS::kFailure;
  return p ? p->width : 0;
}

int M3dView::portHeight(MStatus* status) const {
  PanelRec* p = panelNamed(panel_);
  if (status) *status = p ? MS::kSuccess : MS::kFailure;
  return p ? p->height : 0;
}

void M3dView::scheduleRefresh() {
  if (!panel_.empty()) noteScheduledRefresh(panel_);
}

MStatus M3dView::refresh(bool, bool) {
  if (!panelNamed(panel_)) return MS::kFailure;
  return mayahost::drawPanel(panel_).drawn ? MS::kSuccess : MS::kFailure;
}
