#pragma once
// The host's Qt side (PySide2 on Qt's offscreen platform): the main window
// "MayaWindow" and one widget per model panel, each with its menu bar, as
// scripts find them through MQtUtil of maya.OpenMayaUI.
//
// Qt starts with the first MQtUtil call, not with the host: a session that
// never asks for a widget never loads Qt. From then on every model panel
// owns its widget, made when the panel is added and destroyed with it (the
// panels that exist when Qt starts get theirs then). Main thread only.

#include <string>

namespace mayahost {
namespace python {

// Python text of the host's Qt module "_mayahost_qt" and of maya.OpenMayaUI.
extern const char* const kQtPanelsSource;
extern const char* const kOpenMayaUISource;

// The panel code's hooks: a model panel was added or removed, or every
// panel went (a session reset). Each does nothing until Qt has started; a
// failure is written to the Script Editor log as an error.
void qtPanelAdded(const std::string& name);
void qtPanelRemoved(const std::string& name);
void qtPanelsReset();

}  // namespace python
}  // namespace mayahost
