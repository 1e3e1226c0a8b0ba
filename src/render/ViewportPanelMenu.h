#pragma once
// The product menu that a path-traced viewport adds to its model panel's
// menu bar, and takes away again when the panel gives up the override. The
// menu is built by an embedded Python script with Qt; its actions call the
// marloxViewport command for the panel that has the keyboard focus.
//
// The host's API version picks the Qt bindings: PySide2 with shiboken2 from
// 201700 on, PySide with shiboken before. The panel name reaches the scripts
// as a Python string literal, escaped, so whatever the name holds it is only
// ever the name of the control to look for.

#include <maya/MString.h>

// Adds the menu to the panel's menu bar unless it is there already. Script
// failures (no Qt bindings, no menu bar) are the host's Python runner's to
// report.
void addViewportPanelMenu(const MString& panelName);

// Removes every product menu from the panel's menu bar.
void removeViewportPanelMenu(const MString& panelName);
