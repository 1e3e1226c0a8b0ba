// The progress windows: the MEL they run, the bars moving together, Esc and
// a closed window as cancels, a stale Esc that does not cancel, and the
// shader-cache warning window.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MGlobal.h>
#include <mayahost/Session.h>
#include <mayahost/Testing.h>
#include <mayahost/Ui.h>

#include "RenderFixture.h"
#include "render/RenderProgressBars.h"

namespace {

// Milliseconds: adding 1000 moves on to the next clock second. It lives at file level because the
// clock is handed over as a plain function pointer, which can carry no state of its own.
std::int64_t fakeNow = 0;
std::int64_t fakeClock() { return fakeNow; }

// Whether the search succeeded is dropped here, so a check that turns on an element being there or
// gone goes through exists() instead.
mayahost::UiElement element(const std::string& name, const std::string& kind) {
  mayahost::UiElement e;
  mayahost::findUiElement(name, &e, kind);
  return e;
}

bool exists(const std::string& name, const std::string& kind) { return mayahost::findUiElement(name, nullptr, kind); }

}  // namespace

class ProgressWindowsTest : public RenderTest {
 protected:
  // The base goes first, since the interactive mode is set on the session it prepares. Each test
  // then starts at 5000, the very start of a clock second, and time stands still until the test
  // moves fakeNow. The clock outlives the test object, so RenderTest::TearDown takes it out again.
  void SetUp() override {
    RenderTest::SetUp();
    mayahost::Session::current().setMode(MGlobal::kInteractive);
    RenderProgressBars::setClockForTests(&fakeClock);
    fakeNow = 5000;
  }
  // Holds the commands run since the last clearExecutedCommands(), in order; the tests clear it
  // just before the step they want to look at.
  std::vector<std::string> journal() const { return mayahost::testing::executedCommands(); }
  mayahost::UiElement mainBar() const { return element("MainHelpLineProgressBar", "progressBar"); }
};

TEST_F(ProgressWindowsTest, ALimitedRenderBuildsItsWindowAndMovesBothBars) {
  mayahost::testing::clearExecutedCommands();
  {
    // The inner scope ends the bars' life before the last checks, so the commands of their
    // destructor can be compared too.
    RenderProgressBars bars(false);
    const std::vector<std::string> built = journal();
    const std::vector<std::string> expected = {
        "window -title \"Rendering...\" -widthHeight 250 250 -tlc 0 0 qelProductionRenderingInfoWindow;",
        "window -edit -height 35 qelProductionRenderingInfoWindow;",
        "columnLayout - adjustableColumn true qelProductionRenderingInfoWindow;",
        "text -label \"Rendering...[Press ESC to Cancel]\" qelProductionRenderingInfoWindow;",
        "progressBar -q -exists qelPlaceHolderProgressBar;",
        "progressBar qelPlaceHolderProgressBar;",
        "progressBar -edit -pr 1 -ann \"Rendering...\" -maxValue 100 qelPlaceHolderProgressBar;",
        "showWindow qelProductionRenderingInfoWindow;",
        "progressBar -edit -beginProgress -isInterruptable true -status \"Rendering...\" -maxValue 100 "
        "$gMainProgressBar;",
    };
    // Fatal on purpose: with a shorter journal, built.begin() + expected.size() below would run
    // past the end. The nine expected commands also cover the seven of the tail.
    ASSERT_GE(built.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(built.begin(), built.begin() + expected.size()), expected);
    // The count to 100 asks the host for Esc once (the same clock second),
    // then the bars start again at 0.
    EXPECT_EQ(std::count(built.begin(), built.end(), "progressBar -q -ic $gMainProgressBar;"), 1);
    // Reaching 100 exactly once shows that the count ran to its end and was not cut short by a
    // cancel.
    EXPECT_EQ(std::count(built.begin(), built.end(), "progressBar -edit -pr 100 $gMainProgressBar;"), 1);
    // After the count the main bar is ended and begun anew, expected.back() being the begin
    // command. It then passes through 1 before both bars are set to 0.
    const std::vector<std::string> tail = {"progressBar -edit -endProgress $gMainProgressBar;",
                                           expected.back(),
                                           "progressBar -edit -pr 1 $gMainProgressBar;",
                                           "progressBar -ex qelPlaceHolderProgressBar;",
                                           "progressBar -edit -pr 0 $gMainProgressBar;",
                                           "progressBar -edit -pr 0 qelPlaceHolderProgressBar;",
                                           "refresh -f;"};
    EXPECT_EQ(std::vector<std::string>(built.end() - static_cast<long>(tail.size()), built.end()), tail);

    EXPECT_TRUE(element("qelProductionRenderingInfoWindow", "window").shown);
    EXPECT_EQ(element("qelProductionRenderingInfoWindow", "window").label, "Rendering...");
    EXPECT_TRUE(mainBar().inProgress);
    EXPECT_TRUE(mainBar().interruptable);
    // Both bars show each new value; a repeated value runs no MEL.
    bars.setProgress(42);
    EXPECT_EQ(mainBar().progress, 42);
    EXPECT_EQ(element("qelPlaceHolderProgressBar", "progressBar").progress, 42);
    const std::size_t before = journal().size();
    bars.setProgress(42);
    EXPECT_EQ(journal().size(), before);
    EXPECT_FALSE(bars.isCancelled());
    // Drops everything up to here, so that the journal read after the scope holds only what the
    // destructor ran.
    mayahost::testing::clearExecutedCommands();
  }
  // The order matters in this comparison: the main bar is released first, then the window's own
  // bar is hidden, and the window is deleted before the final refresh.
  EXPECT_EQ(journal(), (std::vector<std::string>{"progressBar -edit -endProgress $gMainProgressBar;",
                                                 "progressBar -edit -vis false qelPlaceHolderProgressBar;",
                                                 "deleteUI qelProductionRenderingInfoWindow;", "refresh -f;"}));
  EXPECT_FALSE(exists("qelProductionRenderingInfoWindow", "window"));
  EXPECT_FALSE(mainBar().inProgress);
}

TEST_F(ProgressWindowsTest, AnUnlimitedRenderShowsATextAndOnlyEscCancelsIt) {
  RenderProgressBars bars(true);
  EXPECT_FALSE(exists("qelPlaceHolderProgressBar", "progressBar"));
  bool text = false;
  // The text is found by kind and label among all elements, as the test has no name to look it up
  // by.
  for (const auto& e : mayahost::uiElements()) text = text || (e.kind == "text" && e.label == "Unlimited render time");
  EXPECT_TRUE(text);
  // Closing the window does not cancel a render without an end.
  mel("deleteUI qelProductionRenderingInfoWindow;");
  // This step is needed: a limited render notices its closed window only when progress is set, so
  // without it the check below would hold for either kind of render.
  bars.setProgress(3);
  EXPECT_FALSE(bars.isCancelled());
  // Esc does, once the host is asked in a later clock second.
  mayahost::Session::current().pressEscape();
  EXPECT_FALSE(bars.isCancelled()) << "the answer of this second is kept";
  // From 5000 to 6000, so from second 5 to second 6, where the kept answer no longer counts and
  // the host is asked again.
  fakeNow += 1000;
  EXPECT_TRUE(bars.isCancelled());
  // Asked twice within one second: reading the cancel does not clear it.
  EXPECT_TRUE(bars.isCancelled());
}

TEST_F(ProgressWindowsTest, ClosingTheWindowOfALimitedRenderCancelsAtTheNextProgress) {
  RenderProgressBars bars(false);
  mel("deleteUI qelProductionRenderingInfoWindow;");
  // Closing alone changes nothing yet. The clock stays at 5000 throughout and no Esc is pressed,
  // so the cancel below can come only from the missing window.
  EXPECT_FALSE(bars.isCancelled());
  bars.setProgress(10);
  EXPECT_TRUE(bars.isCancelled());
  EXPECT_FALSE(bars.isWindowShown());
  // The progress call that finds the window gone still moves the main bar to its new value.
  EXPECT_EQ(mainBar().progress, 10);
}

TEST_F(ProgressWindowsTest, AStaleEscDoesNotCancelTheNewRenderAndItsRestartsAreBounded) {
  // Pressed before the render: the constructor restarts the main bar, which
  // consumes the key, and the render goes on uncancelled.
  mayahost::Session::current().pressEscape();
  mayahost::testing::clearExecutedCommands();
  {
    RenderProgressBars bars(false);
    const std::vector<std::string> built = journal();
    // One query finds the stale key and leads to a restart, the next finds it gone. Both fall in
    // the same clock second, so a restart has to ask again and not reuse the kept answer; without
    // a stale key the count is 1.
    EXPECT_EQ(std::count(built.begin(), built.end(), "progressBar -q -ic $gMainProgressBar;"), 2);
    EXPECT_FALSE(bars.isCancelled());
    EXPECT_TRUE(mainBar().inProgress);
  }
  // Esc held down is reported at every query, restarts or not: the
  // constructor asks a bounded number of times and ends its count; the
  // render sees the key at its first query of a later second.
  mayahost::testing::clearExecutedCommands();
  mayahost::Session::current().holdEscape(true);
  RenderProgressBars bars(false);
  const std::vector<std::string> built = journal();
  // With the key held no restart can clear it, so only the limit ends the asking. Without a bound
  // the constructor would never return here.
  EXPECT_EQ(std::count(built.begin(), built.end(), "progressBar -q -ic $gMainProgressBar;"),
            RenderProgressBars::kMaxStaleRestarts);
  EXPECT_EQ(bars.lastProgress(), 0);
  EXPECT_FALSE(bars.isCancelled());
  // The constructor's last answer belongs to second 5; moving to second 6 makes the next call ask
  // the host, which still reports the held key.
  fakeNow += 1000;
  EXPECT_TRUE(bars.isCancelled());
  // The hold belongs to the session, not to the bars, so it is lifted before they are destroyed.
  mayahost::Session::current().holdEscape(false);
}

TEST_F(ProgressWindowsTest, TheShaderCacheWarningOpensEchoedAndCloses) {
  // The log and the journal are separate records: the log is emptied so that the echo and the
  // errors checked below can come only from this test's calls.
  mayahost::Session::current().clearLog();
  mayahost::testing::clearExecutedCommands();
  bool shown = false;
  // The flag belongs to the caller and is passed by reference: opening sets it to true, and
  // closing takes the same flag and sets it back to false.
  showShaderCacheWarning(shown);
  EXPECT_TRUE(shown);
  EXPECT_EQ(journal(),
            (std::vector<std::string>{
                "window -title \"Warning!\" -widthHeight 250 35 -tlc 0 0 qelCachingShadersWarningWindow;",
                "window -edit -height 35 qelCachingShadersWarningWindow;",
                "columnLayout - adjustableColumn true qelCachingShadersWarningWindow;",
                "text -label \"Rebuilding Tolvane Pelorin shader cache.\" -fn \"boldLabelFont\" -bgc 1 1 1 -h 20",
                "text -label \"Please wait, this may take up to one minute...\" -fn \"boldLabelFont\" -bgc 1 1 1 -h 20",
                "showWindow qelCachingShadersWarningWindow;", "refresh -f;"}));
  EXPECT_TRUE(element("qelCachingShadersWarningWindow", "window").shown);
  EXPECT_TRUE(logHas("showWindow qelCachingShadersWarningWindow;")) << "echoed";
  mayahost::testing::clearExecutedCommands();
  closeShaderCacheWarning(shown);
  EXPECT_FALSE(shown);
  EXPECT_EQ(journal(), (std::vector<std::string>{"deleteUI qelCachingShadersWarningWindow;", "refresh -f;"}));
  EXPECT_FALSE(exists("qelCachingShadersWarningWindow", "window"));
  // The log has not been cleared since the start, so this covers the opening as well as the
  // closing.
  EXPECT_TRUE(errors().empty());
}
