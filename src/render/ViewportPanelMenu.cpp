#include "render/ViewportPanelMenu.h"

// The panel menu scripts join here with the host's Qt panels.
void addViewportPanelMenu(const MString&) {}

void removeViewportPanelMenu(const MString&) {}
