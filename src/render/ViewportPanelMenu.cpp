#include "render/ViewportPanelMenu.h"

#include <string>

#include <maya/MGlobal.h>

#include "shell/PluginVersion.h"
#include "shell/StringUtils.h"

namespace {

// The first host API version whose Python has PySide2 and shiboken2.
constexpr int kFirstPySide2ApiVersion = 201700;

// The viewport render modes in the order the menu lists them; the first is
// the one a new viewport starts in.
constexpr const char* kViewportModes[] = {
    "globalIllumination", "directIllumination", "directIlluminationNoShadow", "wireframe", "materialId",
    "position",           "normal",             "texcoord",                   "ambientOcclusion",
};

// Where the scripts take the panel name: a whole Python string literal.
constexpr const char* kPanelNamePlaceholder = "\"m_panelName\"";
constexpr const char* kProductNamePlaceholder = "MARLOX_NAME";

// The Qt bindings of one API generation: the imports and where the widget
// classes live.
struct QtBindings {
  const char* imports;        // the menu script's imports
  const char* removeImports;  // the removal script's imports
  const char* shiboken;       // module with wrapInstance
  const char* widgets;        // module with QWidget, QMenuBar and QActionGroup
};

constexpr QtBindings kPySide2 = {
    "from PySide2 import QtCore, QtWidgets, QtGui\nimport shiboken2\n",
    "from PySide2 import QtCore, QtWidgets\nimport shiboken2\n",
    "shiboken2",
    "QtWidgets",
};
constexpr QtBindings kPySide = {
    "from PySide import QtCore, QtGui\nimport shiboken\n",
    "from PySide import QtCore, QtGui\nimport shiboken\n",
    "shiboken",
    "QtGui",
};

const QtBindings& bindings() { return MGlobal::apiVersion() >= kFirstPySide2ApiVersion ? kPySide2 : kPySide; }

// The statements that find the panel's first menu bar as menuBar.
std::string findMenuBar(const QtBindings& qt) {
  const std::string widgets = qt.widgets;
  return std::string("ptr = omu.MQtUtil.findControl(\"m_panelName\", int(omu.MQtUtil.mainWindow()))\n") +
         "widget = " + qt.shiboken + ".wrapInstance(int(ptr), " + widgets + ".QWidget)\n" +
         "menuBar = widget.findChildren(" + widgets + ".QMenuBar)[0]\n" + "mxExist = False\n";
}

// The menu script, with its placeholders: the handlers, then the menu unless
// the menu bar has it already.
std::string menuScript(const QtBindings& qt) {
  const std::string widgets = qt.widgets;
  std::string s = qt.imports;
  s += "import maya.OpenMayaUI as omu\n"
       "import maya.cmds\n"
       "\n"
       "def setMarloxAnimCache(checked=True):\n"
       "    maya.cmds.marloxViewport(panel=maya.cmds.getPanel(wf=1), cache=checked)\n"
       "\n"
       "def clearMarloxCache():\n"
       "    maya.cmds.marloxViewport(panel=maya.cmds.getPanel(wf=1), clear=True)\n";
  for (const char* mode : kViewportModes) {
    s += std::string("\ndef setMarlViewportMode_") + mode + "(checked=True):\n" +
         "    maya.cmds.marloxViewport(panel=maya.cmds.getPanel(wf=1), viewportMode=\"" + mode + "\")\n";
  }
  s += "\n" + findMenuBar(qt);
  s += "for action in menuBar.actions():\n"
       "    if action.text() == \"MARLOX_NAME\":\n"
       "        mxExist = True\n"
       "if not mxExist:\n"
       "    mxMenu = menuBar.addMenu(\"MARLOX_NAME\")\n"
       "    animAction = mxMenu.addAction(\"Animation cache\")\n"
       "    animAction.setCheckable(True)\n"
       "    animAction.setChecked(True)\n"
       "    animAction.toggled.connect(setMarloxAnimCache)\n"
       "    clearAction = mxMenu.addAction(\"Clear animation cache\")\n"
       "    clearAction.triggered.connect(clearMarloxCache)\n"
       "    mxSubMenu = mxMenu.addMenu(\"Viewport Mode\")\n";
  s += "    ag = " + widgets + ".QActionGroup(mxSubMenu)\n";
  s += "    ag.setExclusive(True)\n";
  bool first = true;
  for (const char* mode : kViewportModes) {
    s += std::string("    modeAction = mxSubMenu.addAction(\"") + mode + "\")\n" +
         "    modeAction.setActionGroup(ag)\n" + "    modeAction.setCheckable(True)\n" +
         (first ? "    modeAction.setChecked(True)\n" : "") +
         "    modeAction.triggered.connect(setMarlViewportMode_" + mode + ")\n";
    first = false;
  }
  return s;
}

// The removal script, with its panel placeholder.
std::string removalScript(const QtBindings& qt) {
  return std::string(qt.removeImports) + "import maya.OpenMayaUI as omu\n" + findMenuBar(qt) +
         "for action in menuBar.actions():\n"
         "    if action.text() == " +
         pythonStringLiteral(marlox::kProductName) +
         ":\n"
         "        menuBar.removeAction(action)\n";
}

// Puts the product name and the panel's literal in, and runs the script
// without echo and without undo; its status is the Python runner's to show.
void runPanelScript(const std::string& script, const MString& panelName) {
  MString text(script.c_str());
  text.substitute(kProductNamePlaceholder, marlox::kProductName);
  // Last, so that nothing in the panel name is taken for a placeholder.
  const std::string name(panelName.asChar(), panelName.length());
  text.substitute(kPanelNamePlaceholder, pythonStringLiteral(name).c_str());
  MGlobal::executePythonCommand(text, false, false);
}

}  // namespace

void addViewportPanelMenu(const MString& panelName) { runPanelScript(menuScript(bindings()), panelName); }

void removeViewportPanelMenu(const MString& panelName) { runPanelScript(removalScript(bindings()), panelName); }
