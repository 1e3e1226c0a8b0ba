// The viewport's panel menu: the product menu on a model panel's real Qt
// menu bar (PySide2 on the host's offscreen Qt), added once, removed again,
// its bindings picked by the host's API version, and its actions calling
// marloxViewport for the panel with the keyboard focus; and the whole way
// round with the viewport renderer, its override and the real command.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MArgDatabase.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>
#include <maya/MSyntax.h>
#include <maya/MShaderManager.h>
#include <maya/MViewport2Renderer.h>
#include <mayahost/ModelPanels.h>
#include <mayahost/Session.h>
#include <mayahost/Testing.h>
#include <mayahost/Ui.h>

#include <TolvanePelorin/qel_testing.h>

#include "RenderFixture.h"
#include "render/MarloxOverride.h"
#include "render/MarloxViewport.h"
#include "render/MarloxViewportCmd.h"
#include "render/MarloxViewportManager.h"
#include "render/ViewportPanelMenu.h"

namespace {

// The calls that reached marloxViewport, each as "-flag value ..." in the
// order of the command's flags.
std::vector<std::string> viewportCalls;

// Stands in for the viewport command: its flags, and a record of each call.
class RecordingViewportCmd : public MPxCommand {
 public:
  static void* creator() { return new RecordingViewportCmd(); }
  static MSyntax newSyntax() {
    MSyntax s;
    s.addFlag("-p", "-panel", MSyntax::kString);
    s.addFlag("-cl", "-clear");
    s.addFlag("-c", "-cache", MSyntax::kBoolean);
    s.addFlag("-vm", "-viewportMode", MSyntax::kString);
    s.addFlag("-rf", "-refresh");
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(newSyntax(), args, &status);
    if (!status) return status;
    std::string call;
    auto text = [&](const char* flag, const char* name) {
      MString value;
      db.getFlagArgument(flag, 0, value);
      call += std::string(call.empty() ? "" : " ") + name + " " + value.asChar();
    };
    if (db.isFlagSet("-p")) text("-p", "-panel");
    if (db.isFlagSet("-cl")) call += " -clear";
    if (db.isFlagSet("-c")) {
      bool on = true;
      db.getFlagArgument("-c", 0, on);
      call += std::string(" -cache ") + (on ? "true" : "false");
    }
    if (db.isFlagSet("-vm")) text("-vm", "-viewportMode");
    viewportCalls.push_back(call);
    return MS::kSuccess;
  }
};

bool python(const std::string& code) { return bool(MGlobal::executePythonCommand(MString(code.c_str()))); }

std::string eval(const std::string& expression) {
  MString result;
  if (!MGlobal::executePythonCommand(MString(expression.c_str()), result)) return "<error>";
  return result.asChar();
}

// What a test reads of a panel's menu bar, through the host's Qt side.
constexpr const char* kMenuHelpers =
    "import _mayahost_qt\n"
    "_mayahost_qt.start()\n"
    "def barTexts(panel):\n"
    "    return ','.join(a.text() for a in _mayahost_qt.menuBar(panel).actions())\n"
    // PySide2 lets go of a menu's wrapper with that of the action it came
    // from: the actions are kept.
    "_kept = []\n"
    "def submenu(action):\n"
    "    _kept.append(action)\n"
    "    return action.menu()\n"
    "def productMenu(panel):\n"
    "    found = [a for a in _mayahost_qt.menuBar(panel).actions() if a.text() == 'Tolvane Pelorin']\n"
    "    return submenu(found[0]) if found else None\n"
    "def menuAction(panel, *labels):\n"
    "    menu = productMenu(panel)\n"
    "    for label in labels:\n"
    "        action = [a for a in menu.actions() if a.text() == label][0]\n"
    "        menu = submenu(action)\n"
    "    return action\n"
    "def modeStates(panel):\n"
    "    return ','.join(a.text() + ('*' if a.isChecked() else '')\n"
    "                    for a in menuAction(panel, 'Viewport Mode').menu().actions())\n";

class ViewportPanelMenuTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    viewportCalls.clear();
    mayahost::Session::current().setMode(MGlobal::kInteractive);
    MObject pluginObject = MFnPlugin::findPlugin("TolvanePelorin");
    MFnPlugin plugin(pluginObject);
    ASSERT_TRUE(plugin.registerCommand("marloxViewport", &RecordingViewportCmd::creator,
                                       &RecordingViewportCmd::newSyntax));
    for (const char* panel : {"modelPanel1", "modelPanel4"}) mayahost::addModelPanel(panel);
    ASSERT_TRUE(python(kMenuHelpers));
  }
  void TearDown() override {
    python("import sys\nfor name in ('PySide', 'PySide.QtCore', 'PySide.QtGui', 'shiboken'):\n"
           "    sys.modules.pop(name, None)\n");
    RenderTest::TearDown();
  }
};

constexpr const char* kPanelMenus = "View,Shading,Lighting,Show,Renderer,Panels";
constexpr const char* kModes =
    "globalIllumination*,directIllumination,directIlluminationNoShadow,wireframe,materialId,position,normal,"
    "texcoord,ambientOcclusion";

TEST_F(ViewportPanelMenuTest, TheMenuIsAddedOncePerPanelAndRemovedAgain) {
  addViewportPanelMenu("modelPanel4");
  addViewportPanelMenu("modelPanel4");  // a second viewport of the same panel
  EXPECT_EQ(eval("barTexts('modelPanel4')"), std::string(kPanelMenus) + ",Tolvane Pelorin");
  EXPECT_EQ(eval("barTexts('modelPanel1')"), kPanelMenus);
  EXPECT_EQ(eval("','.join(a.text() for a in productMenu('modelPanel4').actions())"),
            "Animation cache,Clear animation cache,Viewport Mode");
  EXPECT_EQ(eval("menuAction('modelPanel4', 'Animation cache').isCheckable()"), "1");
  EXPECT_EQ(eval("menuAction('modelPanel4', 'Animation cache').isChecked()"), "1");
  EXPECT_EQ(eval("modeStates('modelPanel4')"), kModes);
  EXPECT_EQ(eval("menuAction('modelPanel4', 'Viewport Mode', 'wireframe').actionGroup().isExclusive()"), "1");

  removeViewportPanelMenu("modelPanel4");
  EXPECT_EQ(eval("barTexts('modelPanel4')"), kPanelMenus);
  removeViewportPanelMenu("modelPanel4");  // nothing left to remove
  EXPECT_EQ(eval("barTexts('modelPanel4')"), kPanelMenus);
  addViewportPanelMenu("modelPanel4");
  EXPECT_EQ(eval("barTexts('modelPanel4')"), std::string(kPanelMenus) + ",Tolvane Pelorin");
  EXPECT_TRUE(errors().empty()) << errors().front();

  // A panel without a widget: the script fails, the host reports it, nothing else.
  addViewportPanelMenu("noSuchPanel");
  EXPECT_FALSE(errors().empty());
  EXPECT_EQ(eval("barTexts('modelPanel1')"), kPanelMenus);
}

TEST_F(ViewportPanelMenuTest, ActionsDriveTheViewportOfThePanelWithTheFocus) {
  addViewportPanelMenu("modelPanel4");
  // The menu of modelPanel4 is used while modelPanel1 has the focus.
  mel("setFocus modelPanel1");
  struct Case {
    const char* action;  // Python that triggers it
    const char* call;
  } cases[] = {
      {"menuAction('modelPanel4', 'Viewport Mode', 'wireframe').trigger()",
       "-panel modelPanel1 -viewportMode wireframe"},
      {"menuAction('modelPanel4', 'Viewport Mode', 'ambientOcclusion').trigger()",
       "-panel modelPanel1 -viewportMode ambientOcclusion"},
      {"menuAction('modelPanel4', 'Animation cache').trigger()", "-panel modelPanel1 -cache false"},
      {"menuAction('modelPanel4', 'Animation cache').trigger()", "-panel modelPanel1 -cache true"},
      {"menuAction('modelPanel4', 'Clear animation cache').trigger()", "-panel modelPanel1 -clear"},
  };
  for (const Case& c : cases) {
    viewportCalls.clear();
    ASSERT_TRUE(python(c.action)) << c.action;
    ASSERT_EQ(viewportCalls.size(), 1u) << c.action;
    EXPECT_EQ(viewportCalls[0], c.call) << c.action;
  }
  // One mode checked at a time.
  EXPECT_EQ(eval("modeStates('modelPanel4')"),
            "globalIllumination,directIllumination,directIlluminationNoShadow,wireframe,materialId,position,"
            "normal,texcoord,ambientOcclusion*");

  mel("setFocus modelPanel4");
  viewportCalls.clear();
  ASSERT_TRUE(python("menuAction('modelPanel4', 'Viewport Mode', 'normal').trigger()"));
  EXPECT_EQ(viewportCalls, std::vector<std::string>{"-panel modelPanel4 -viewportMode normal"});
  EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(ViewportPanelMenuTest, HostsBefore201700GetThePySideScripts) {
  mayahost::testing::setApiVersion(201600);
  // This machine has no PySide: the old form fails on its import.
  addViewportPanelMenu("modelPanel4");
  EXPECT_TRUE(logHas("No module named 'PySide'"));
  EXPECT_EQ(eval("barTexts('modelPanel4')"), kPanelMenus);

  // PySide laid out as the old bindings were (QtGui holds the widgets),
  // made of PySide2: the old form builds the same menu and removes it.
  ASSERT_TRUE(python("import sys, types, shiboken2\n"
                     "from PySide2 import QtCore as _core, QtGui as _gui, QtWidgets as _widgets\n"
                     "_pyside = types.ModuleType('PySide')\n"
                     "_pyside.__path__ = []\n"
                     "_oldGui = types.ModuleType('PySide.QtGui')\n"
                     "for _module in (_gui, _widgets):\n"
                     "    for _name in dir(_module):\n"
                     "        if _name.startswith('Q'):\n"
                     "            setattr(_oldGui, _name, getattr(_module, _name))\n"
                     "_pyside.QtCore, _pyside.QtGui = _core, _oldGui\n"
                     "sys.modules.update({'PySide': _pyside, 'PySide.QtCore': _core,\n"
                     "                    'PySide.QtGui': _oldGui, 'shiboken': shiboken2})\n"
                     "sys.modules.pop('PySide2.QtWidgets', None)\n"));
  addViewportPanelMenu("modelPanel4");
  EXPECT_EQ(eval("barTexts('modelPanel4')"), std::string(kPanelMenus) + ",Tolvane Pelorin");
  EXPECT_EQ(eval("modeStates('modelPanel4')"), kModes);
  removeViewportPanelMenu("modelPanel4");
  EXPECT_EQ(eval("barTexts('modelPanel4')"), kPanelMenus);

  mayahost::testing::setApiVersion(201700);
  addViewportPanelMenu("modelPanel4");
  EXPECT_EQ(eval("barTexts('modelPanel4')"), std::string(kPanelMenus) + ",Tolvane Pelorin");
}

TEST_F(ViewportPanelMenuTest, APanelNameIsOnlyEverAName) {
  // A real panel whose name holds quotes, a backslash and a line break gets
  // its menu: the name reaches the script whole.
  const std::string odd = "odd\"panel's\\name\n2";
  mayahost::addModelPanel(odd);
  addViewportPanelMenu(MString(odd.c_str()));
  EXPECT_EQ(eval("barTexts(" + std::string("'odd\"panel\\'s\\\\name\\n2'") + ")"),
            std::string(kPanelMenus) + ",Tolvane Pelorin");
  removeViewportPanelMenu(MString(odd.c_str()));
  EXPECT_EQ(eval("barTexts('odd\"panel\\'s\\\\name\\n2')"), kPanelMenus);

  // Names written to break out of the literal run nothing of theirs.
  for (const char* hostile : {"\", 0)\nimport builtins; builtins.pwned = 1\n#",
                              "\\\"); __import__('builtins').pwned = 1; (\"",
                              "m_panelName\" + str(__import__('builtins').__setattr__('pwned', 1)) + \""}) {
    addViewportPanelMenu(hostile);
    removeViewportPanelMenu(hostile);
    EXPECT_EQ(eval("hasattr(__import__('builtins'), 'pwned')"), "0") << hostile;
  }
  EXPECT_EQ(eval("barTexts('modelPanel4')"), kPanelMenus);
}

// ---- with the viewport renderer, its override and the real command ----------------------------

class ViewportMenuEndToEnd : public RenderTest {
 protected:
  static constexpr const char* kPanel = "modelPanel4";

  void SetUp() override {
    RenderTest::SetUp();
    startInteractive();
    MObject pluginObject = MFnPlugin::findPlugin("TolvanePelorin");
    MFnPlugin plugin(pluginObject);
    ASSERT_TRUE(plugin.registerCommand(MarloxViewportCmd::kCommandName, &MarloxViewportCmd::creator,
                                       &MarloxViewportCmd::newSyntax));
    registerRenderOverride(getRenderOverride());
    MHWRender::MRenderer::theRenderer()->getShaderManager()->addShaderPath(VIEWPORT_SHADERS_DIR);
    makeScene(32, 24, 4);
    for (const char* panel : {"modelPanel1", kPanel}) mayahost::addModelPanel(panel);
    mayahost::setPanelSize(kPanel, 32, 24);
    ASSERT_TRUE(python(kMenuHelpers));
  }
  void TearDown() override {
    MarloxViewportManager::instance().clear();
    deleteRenderOverride();
    RenderTest::TearDown();
  }

  MarloxViewport* viewport() { return MarloxViewportManager::instance().find(kPanel); }

  // The renderer's render mode of the panel's viewport (-1 without one).
  int renderMode() {
    MarloxViewport* v = viewport();
    qeltest::Object context;
    if (!v || !qeltest::object(v->context().contextHandle(), &context)) return -1;
    auto it = context.params.find("rendermode");
    return it == context.params.end() ? -1 : static_cast<int>(it->second.u);
  }

  // Draws the panel until its accumulation has rested a while: every pass
  // rendered, nothing pending; answers the last frame.
  mayahost::PanelFrame drawUntilComplete() {
    mayahost::PanelFrame frame;
    std::size_t lastCount = qeltest::callCount("qelContextRender");
    auto lastChange = std::chrono::steady_clock::now();
    runUntil([&] {
      frame = mayahost::drawPanel(kPanel);
      MarloxViewport* v = viewport();
      const std::size_t count = qeltest::callCount("qelContextRender");
      const auto now = std::chrono::steady_clock::now();
      if (count != lastCount) {
        lastCount = count;
        lastChange = now;
      }
      return v && !v->context().needsUpdate() && !v->context().needsClearBuffers() &&
             now - lastChange > std::chrono::milliseconds(40);
    });
    return mayahost::drawPanel(kPanel);
  }
  // The pixel just off the middle of the frame (beside the UI's cross).
  static const float* middle(const mayahost::PanelFrame& f) {
    return &f.pixels[(std::size_t(f.height / 2 - 2) * f.width + f.width / 2 - 2) * 4];
  }
};

TEST_F(ViewportMenuEndToEnd, TheMenuOfAPanelOnTheOverrideSwitchesItsModeAndLeavesWithIt) {
  ASSERT_TRUE(mayahost::setPanelRenderOverride(kPanel, kRenderOverrideName));
  mayahost::PanelFrame frame = mayahost::drawPanel(kPanel);
  ASSERT_TRUE(frame.usedOverride);
  ASSERT_NE(viewport(), nullptr);
  EXPECT_EQ(eval("barTexts('modelPanel4')"), std::string(kPanelMenus) + ",Tolvane Pelorin");
  EXPECT_EQ(eval("barTexts('modelPanel1')"), kPanelMenus);

  // The path-traced sphere, lit grey, fills the middle of the panel.
  frame = drawUntilComplete();
  const float* gi = middle(frame);
  EXPECT_GT(gi[0] + gi[1] + gi[2], 0.3f);
  EXPECT_NEAR(gi[0], gi[2], 0.05f);
  EXPECT_EQ(renderMode(), 1);

  // The menu's "normal" mode, with the panel focused: the sphere shows its
  // normals as colours, which no grey is.
  mel(std::string("setFocus ") + kPanel);
  ASSERT_TRUE(python("menuAction('modelPanel4', 'Viewport Mode', 'normal').trigger()"));
  EXPECT_EQ(renderMode(), 7);
  frame = drawUntilComplete();
  const float* normal = middle(frame);
  const float spread = std::max({normal[0], normal[1], normal[2]}) - std::min({normal[0], normal[1], normal[2]});
  EXPECT_GT(spread, 0.1f);
  // The cache toggle reaches the viewport too.
  ASSERT_TRUE(python("menuAction('modelPanel4', 'Animation cache').trigger()"));
  EXPECT_FALSE(viewport()->animationCache());

  // Back to the host's own drawing: the viewport and its menu go.
  ASSERT_TRUE(mayahost::setPanelRenderOverride(kPanel, ""));
  EXPECT_EQ(viewport(), nullptr);
  EXPECT_EQ(eval("barTexts('modelPanel4')"), kPanelMenus);
  EXPECT_FALSE(mayahost::drawPanel(kPanel).usedOverride);
  EXPECT_TRUE(errors().empty()) << errors().front();
}

}  // namespace
