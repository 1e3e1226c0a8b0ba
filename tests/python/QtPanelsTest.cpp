// The host's Qt side: a widget with a menu bar for each model panel under
// the main window, found through MQtUtil of maya.OpenMayaUI; the panel with
// the keyboard focus; the API version tests can make the host answer.

#include <string>

#include <gtest/gtest.h>

#include <maya/MGlobal.h>
#include <maya/MString.h>
#include <mayahost/Session.h>
#include <mayahost/Testing.h>
#include <mayahost/Ui.h>

namespace {

using mayahost::Session;

bool python(const std::string& code) { return bool(MGlobal::executePythonCommand(MString(code.c_str()))); }

// The value of a Python expression as text ("<error>" when it raised).
std::string eval(const std::string& expression) {
  MString result;
  if (!MGlobal::executePythonCommand(MString(expression.c_str()), result)) return "<error>";
  return result.asChar();
}

std::string mel(const std::string& source) {
  mayahost::MelResult r = Session::current().runMel(source);
  if (!r.ok) return "<error>";
  return r.value.isVoid() ? std::string() : r.value.asString();
}

class QtPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    Session::current().reset();
    Session::current().setMode(MGlobal::kInteractive);
    ASSERT_TRUE(python("import shiboken2\n"
                       "from PySide2 import QtWidgets\n"
                       "import maya.OpenMayaUI as omu\n"
                       "import _mayahost_qt\n"
                       "def panelBar(name):\n"
                       "    ptr = omu.MQtUtil.findControl(name, int(omu.MQtUtil.mainWindow()))\n"
                       "    if ptr is None:\n"
                       "        return None\n"
                       "    widget = shiboken2.wrapInstance(int(ptr), QtWidgets.QWidget)\n"
                       "    return widget.findChildren(QtWidgets.QMenuBar)[0]\n"
                       "def menuTexts(name):\n"
                       "    return ','.join(a.text() for a in panelBar(name).actions())\n"));
  }
  void TearDown() override { Session::current().reset(); }
};

TEST_F(QtPanels, EveryModelPanelOwnsAWidgetWithAMenuBarUnderTheMainWindow) {
  // Panels made before Qt starts (when this test runs first in its process)
  // get their widgets when it does.
  mayahost::addModelPanel("modelPanel1");
  EXPECT_EQ(eval("menuTexts('modelPanel1')"), "View,Shading,Lighting,Show,Renderer,Panels");
  EXPECT_EQ(eval("_mayahost_qt.started()"), "1");
  EXPECT_EQ(eval("QtWidgets.QApplication.instance().platformName()"), "offscreen");
  EXPECT_EQ(eval("shiboken2.wrapInstance(omu.MQtUtil.mainWindow(), QtWidgets.QWidget).objectName()"),
            "MayaWindow");

  mayahost::addModelPanel("modelPanel4");
  EXPECT_EQ(eval("shiboken2.wrapInstance(omu.MQtUtil.findControl('modelPanel4'), QtWidgets.QWidget).objectName()"),
            "modelPanel4");
  // The same widget whichever way it is found, and one menu bar per panel.
  EXPECT_EQ(eval("panelBar('modelPanel4') is _mayahost_qt.menuBar('modelPanel4')"), "1");
  EXPECT_EQ(eval("len(_mayahost_qt.panelWidget('modelPanel4').findChildren(QtWidgets.QMenuBar))"), "1");

  // A menu added to a panel goes with it.
  ASSERT_TRUE(python("keptBar = panelBar('modelPanel4')\nkeptBar.addMenu('Extra')"));
  EXPECT_EQ(eval("menuTexts('modelPanel4')"), "View,Shading,Lighting,Show,Renderer,Panels,Extra");
  mayahost::removeModelPanel("modelPanel4");
  EXPECT_EQ(eval("omu.MQtUtil.findControl('modelPanel4') is None"), "1");
  EXPECT_EQ(eval("shiboken2.isValid(keptBar)"), "0");
  mayahost::addModelPanel("modelPanel4");
  EXPECT_EQ(eval("menuTexts('modelPanel4')"), "View,Shading,Lighting,Show,Renderer,Panels");

  // A session reset takes every panel's widget away; Qt stays up.
  ASSERT_TRUE(python("keptBar = panelBar('modelPanel1')"));
  Session::current().reset();
  EXPECT_EQ(eval("shiboken2.isValid(keptBar)"), "0");
  EXPECT_EQ(eval("omu.MQtUtil.findControl('modelPanel1') is None"), "1");
  EXPECT_EQ(eval("_mayahost_qt.started()"), "1");
}

TEST_F(QtPanels, FindControlAnswersOnlyWidgetsOfTheHost) {
  mayahost::addModelPanel("modelPanel2");
  ASSERT_TRUE(python("panel = omu.MQtUtil.findControl('modelPanel2')"));
  EXPECT_EQ(eval("isinstance(panel, int) and panel > 0"), "1");
  // Under the main window, by a path's last part, not under an address the
  // host never handed out, nor below the panel itself, nor for names it has
  // no widget of.
  EXPECT_EQ(eval("omu.MQtUtil.findControl('MayaWindow|modelPanel2', omu.MQtUtil.mainWindow()) == panel"), "1");
  EXPECT_EQ(eval("omu.MQtUtil.findControl('modelPanel2', 12345) is None"), "1");
  EXPECT_EQ(eval("omu.MQtUtil.findControl('modelPanel2', panel) is None"), "1");
  EXPECT_EQ(eval("omu.MQtUtil.findControl('modelPanel3') is None"), "1");
  EXPECT_EQ(eval("omu.MQtUtil.findControl('') is None"), "1");
  EXPECT_FALSE(python("omu.MQtUtil.findControl('modelPanel2', 'MayaWindow')"));
}

TEST_F(QtPanels, GetPanelWithFocusAnswersThePanelGivenTheFocus) {
  EXPECT_EQ(mel("getPanel -withFocus"), "");
  mayahost::addModelPanel("modelPanel1");
  mayahost::addModelPanel("modelPanel2");
  EXPECT_EQ(mel("getPanel -wf"), "modelPanel1");
  EXPECT_EQ(mel("setFocus modelPanel2"), "");
  ASSERT_TRUE(python("import maya.cmds"));
  EXPECT_EQ(eval("maya.cmds.getPanel(wf=1)"), "modelPanel2");
  EXPECT_EQ(mel("setFocus nothingLikeThis"), "<error>");
  EXPECT_EQ(mel("getPanel -wf"), "modelPanel2");
  // A panel that goes takes the focus with it.
  mayahost::removeModelPanel("modelPanel2");
  EXPECT_EQ(mel("getPanel -wf"), "modelPanel1");
}

TEST(HostApiVersion, TestsCanMakeTheHostAnswerAnotherRelease) {
  Session::current().reset();
  EXPECT_EQ(MGlobal::apiVersion(), MAYA_API_VERSION);
  mayahost::testing::setApiVersion(201600);
  EXPECT_EQ(MGlobal::apiVersion(), 201600);
  mayahost::testing::setApiVersion(0);
  EXPECT_EQ(MGlobal::apiVersion(), MAYA_API_VERSION);
  mayahost::testing::setApiVersion(201600);
  Session::current().reset();
  EXPECT_EQ(MGlobal::apiVersion(), MAYA_API_VERSION);
}

}  // namespace
