// Batch renders: frame ranges and naming, skipped files and the frame MEL,
// progress lines on the command port, the checks before rendering, Esc in
// an interactive session, and a failing pass.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MAnimControl.h>
#include <maya/MGlobal.h>
#include <mayahost/Session.h>

#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qel_testing.h>

#include "RenderFixture.h"

namespace {

// A command port of the test's own on 127.0.0.1: every connection's text,
// in the order received.
class PortListener {
 public:
  // Binding to port 0 lets the system choose a free port, which getsockname then reads back. If
  // any call fails, port_ stays 0 and no thread starts, so a port above 0 means the listener is
  // running.
  PortListener() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_, 64) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // The thread is joined before the socket is closed, so serve() never polls a closed descriptor.
  // After a failed constructor there is no thread to join, only perhaps a socket to close.
  ~PortListener() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (socket_ >= 0) ::close(socket_);
  }
  int port() const { return port_; }
  // Waits until n messages came (or a few seconds passed).
  std::vector<std::string> messages(std::size_t n) {
    // 500 rounds of 10 ms make about five seconds. The lock is dropped before each sleep so that
    // serve() can add messages, and the break releases it before it is taken again below. On a
    // timeout the caller gets what has come so far, so it must check the size.
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (messages_.size() >= n) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }

 private:
  // Clients are served one at a time and read until they close, so one connection makes one
  // message. The 20 ms poll timeout brings the loop back to stop_ when nobody connects. The lock
  // is held only for the push, not while waiting for data.
  void serve() {
    while (!stop_) {
      pollfd p{socket_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int client = ::accept(socket_, nullptr, nullptr);
      if (client < 0) continue;
      std::string text;
      char buffer[1024];
      ssize_t n;
      while ((n = ::recv(client, buffer, sizeof buffer, 0)) > 0) text.append(buffer, static_cast<std::size_t>(n));
      ::close(client);
      std::lock_guard<std::mutex> lock(mutex_);
      messages_.push_back(text);
    }
  }

  int socket_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> messages_;
};

// Compared character for character with the log and the port text, so it has to change together
// with the renderer's wording.
std::string progressLine(int percent, int frame) {
  return "// Percentage of rendering done: " + std::to_string(percent) + " (frame " + std::to_string(frame) +
         ", layer defaultRenderLayer //";
}

}  // namespace

class BatchTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    makeScene(6, 4, 4);
    // The file names expected below end in .png because of this setting.
    mel("setAttr defaultRenderGlobals.imageFormat 32;");
  }
  // Only sets the globals; rendering starts with the batch command. The end frame is included when
  // the step lands on it: 1 to 10 by 3 gives 1, 4, 7 and 10.
  void animate(int start, int end, double step) {
    mel("setAttr defaultRenderGlobals.animation 1;");
    mel("setAttr defaultRenderGlobals.startFrame " + std::to_string(start) + ";");
    mel("setAttr defaultRenderGlobals.endFrame " + std::to_string(end) + ";");
    mel("setAttr defaultRenderGlobals.byFrameStep " + std::to_string(step) + ";");
  }
  // Keeps the info lines that begin with the progress prefix, in log order; rfind with position 0
  // matches only at the start of a line.
  std::vector<std::string> progressLines() const {
    std::vector<std::string> out;
    for (const auto& line : infos())
      if (line.rfind("// Percentage", 0) == 0) out.push_back(line);
    return out;
  }
};

TEST_F(BatchTest, TheFramesOfTheRangeRenderWithTheirProgressSentToTheCommandPort) {
  PortListener listener;
  ASSERT_GT(listener.port(), 0);
  mel("setAttr TolvanePelorinGlobals.commandPort " + std::to_string(listener.port()) + ";");
  animate(1, 10, 3);
  mel("marlox -batch;");
  // The names are in text order, not frame order, hence 10 before 4.
  EXPECT_EQ(filesBelow(images()),
            (std::vector<std::string>{"color/untitled.1.png", "color/untitled.10.png", "color/untitled.4.png",
                                      "color/untitled.7.png", "opacity/untitled.1.png", "opacity/untitled.10.png",
                                      "opacity/untitled.4.png", "opacity/untitled.7.png"}));
  // One line per percentage step, the last at 100, for every frame.
  std::vector<std::string> expected;
  // Four frames of four steps make 16 lines, with all of a frame's percentages before the next
  // frame's.
  for (int frame : {1, 4, 7, 10})
    for (int percent : {25, 50, 75, 100}) expected.push_back(progressLine(percent, frame));
  EXPECT_EQ(progressLines(), expected);
  // Each line reached the port as a MEL print statement.
  const std::vector<std::string> sent = listener.messages(expected.size());
  // Stops the test here on a wrong count, because the loop indexes expected by the size of sent.
  ASSERT_EQ(sent.size(), expected.size());
  // The message holds a backslash and an n, not a line break; MEL makes the newline when it runs
  // the print.
  for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], "print(\"" + expected[i] + "\\n\");");
  // The time is left at the last frame; the images open.
  EXPECT_EQ(MAnimControl::currentTime().value(), 10.0);
  EXPECT_TRUE(readImageFile(images() / "color" / "untitled.7.png").ok);
  EXPECT_TRUE(errors().empty());
}

TEST_F(BatchTest, RangesStepsAndNamingSchemes) {
  struct Case {
    bool animation;
    int start, end;
    double step;
    bool ok;
    std::vector<std::string> colours;  // the colour files written
  };
  const std::vector<Case> cases = {
      {false, 3, 10, 1, true, {"color/untitled.png"}},            // single-frame naming: the start only
      {true, 5, 2, 1, true, {}},                                  // a range that starts after its end
      {true, 1, 3, 0, false, {}},                                 // a step of 0
      {true, 1, 3, -2, false, {}},                                // a step below 0
      {true, 1, 3, 0.5, false, {}},                               // a step that truncates to 0
      {true, 4, 4, 0, true, {"color/untitled.4.png"}},            // one frame needs no step
  };
  for (const Case& c : cases) {
    // The cases share one scene, so the files and log of the one before must go, or its images and
    // errors would count for this one.
    std::filesystem::remove_all(images());
    mayahost::Session::current().clearLog();
    mel(std::string("setAttr defaultRenderGlobals.animation ") + (c.animation ? "1" : "0") + ";");
    mel("setAttr defaultRenderGlobals.startFrame " + std::to_string(c.start) + ";");
    mel("setAttr defaultRenderGlobals.endFrame " + std::to_string(c.end) + ";");
    mel("setAttr defaultRenderGlobals.byFrameStep " + std::to_string(c.step) + ";");
    // The command may fail here by design, so its outcome is compared instead of being required.
    EXPECT_EQ(tryMel("marlox -batch;"), c.ok) << c.start << " " << c.end << " " << c.step;
    std::vector<std::string> colours;
    for (const auto& f : filesBelow(images()))
      if (f.rfind("color/", 0) == 0) colours.push_back(f);
    EXPECT_EQ(colours, c.colours) << c.start << " " << c.end << " " << c.step;
    if (!c.ok) {
      EXPECT_TRUE(hasErrorStartingWith("Invalid frame step: "));
    }
  }
}

TEST_F(BatchTest, ExistingFilesAreSkippedWithTheirPostFrameMel) {
  animate(1, 3, 1);
  mel("global int $gPre = 0; global int $gPost = 0;");
  mel("setAttr -type \"string\" defaultRenderGlobals.preRenderMel \"global int $gPre; $gPre++;\";");
  mel("setAttr -type \"string\" defaultRenderGlobals.postRenderMel \"global int $gPost; $gPost++;\";");
  // Declares the global again in its own script so the name refers to the same variable, then ends
  // with the bare variable, whose value becomes the result.
  auto counter = [](const char* name) {
    return mayahost::Session::current().runMel(std::string("global int $") + name + "; $" + name + ";").value.asInt();
  };
  // A file at frame 2's own path.
  std::filesystem::create_directories(images());
  { std::ofstream(images() / "untitled.2.png") << "kept"; }
  // Skipping is not switched on yet, so the existing file changes nothing and all three frames run
  // both scripts.
  mel("marlox -batch;");
  EXPECT_EQ(filesBelow(images() / "color"),
            (std::vector<std::string>{"untitled.1.png", "untitled.2.png", "untitled.3.png"}));
  EXPECT_EQ(counter("gPre"), 3);
  EXPECT_EQ(counter("gPost"), 3);

  mel("$gPre = 0; $gPost = 0;");
  // Only the colour folder goes. The file at frame 2's own path stays and causes the skip; the
  // opacity images left by the first run do not, since frames 1 and 3 render again.
  std::filesystem::remove_all(images() / "color");
  mel("setAttr defaultRenderGlobals.skipExistingFrames 1;");
  mel("marlox -batch;");
  EXPECT_EQ(filesBelow(images() / "color"), (std::vector<std::string>{"untitled.1.png", "untitled.3.png"}));
  EXPECT_EQ(counter("gPre"), 3) << "the skipped frame's pre-frame MEL runs";
  EXPECT_EQ(counter("gPost"), 2) << "its post-frame MEL does not";
}

TEST_F(BatchTest, UnlimitedRendersTheSettingsPassesAndAPortThatRefusesOnlyCostsItsLine) {
  mel("setAttr TolvanePelorinGlobals.completionCriteriaType 2;");
  mel("setAttr TolvanePelorinGlobals.completionCriteriaIterations 3;");
  int refusing = 0;
  {
    // Leaving the block runs the destructor, which closes the listening socket, while the number
    // is kept for the setting.
    PortListener closed;  // bound, then gone: nobody listens there
    refusing = closed.port();
  }
  mel("setAttr TolvanePelorinGlobals.commandPort " + std::to_string(refusing) + ";");
  mel("marlox -batch;");
  // Each of the three passes is a third, rounded up: 33.3 gives 34, 66.7 gives 67, and the last
  // gives 100.
  EXPECT_EQ(progressLines(), (std::vector<std::string>{progressLine(34, 1), progressLine(67, 1), progressLine(100, 1)}));
  EXPECT_EQ(qeltest::callCount("qelContextRender"), 3u);
  EXPECT_FALSE(errors().empty()) << "the refused connection is reported";
  EXPECT_TRUE(std::filesystem::exists(images() / "color" / "untitled.png"));
}

TEST_F(BatchTest, NothingRendersWithoutCamerasOrWithABadSize) {
  mel("setAttr perspShape.renderable 0;");
  // Having no renderable camera is not an error: the command succeeds and writes nothing, unlike
  // the bad sizes below.
  EXPECT_TRUE(tryMel("marlox -batch;"));
  EXPECT_TRUE(filesBelow(images()).empty());
  EXPECT_EQ(qeltest::liveCount("Context"), 0u) << "the scene was built and cleaned";
  // The camera is switched back on so that the size alone makes the next runs fail.
  mel("setAttr perspShape.renderable 1;");
  mel("setAttr defaultResolution.width 0;");
  EXPECT_FALSE(tryMel("marlox -batch;"));
  // The 4 is the height of the scene made in SetUp; only the width was changed.
  EXPECT_TRUE(hasErrorStartingWith("Invalid dimensions: the render resolution is 0 x 4"));
  mel("setAttr defaultResolution.width 100000;");
  EXPECT_FALSE(tryMel("marlox -batch;"));
  EXPECT_TRUE(filesBelow(images()).empty());
}

TEST_F(BatchTest, EscInAnInteractiveSessionEndsTheBatchAfterItsFrame) {
  mayahost::Session::current().setMode(MGlobal::kInteractive);
  animate(1, 3, 1);
  mayahost::Session::current().pressEscapeAtQuery(2);  // during frame 1's second pass
  // A cancelled batch still counts as a success, unlike one whose pass fails.
  EXPECT_TRUE(tryMel("marlox -batch;"));
  EXPECT_EQ(filesBelow(images()), (std::vector<std::string>{"color/untitled.1.png", "opacity/untitled.1.png"}));
  // Two of frame 1's four passes ran, yet its images are written; frames 2 and 3 never start.
  EXPECT_EQ(qeltest::callCount("qelContextRender"), 2u);
  EXPECT_TRUE(logHas("Batch render cancelled at frame 1"));
}

TEST_F(BatchTest, AFailingPassEndsTheBatchKeepingWhatWasWritten) {
  animate(1, 3, 1);
  // Frame 1 takes calls 1 to 4, so call 6 is the second of frame 2. That frame leaves no files,
  // and frame 3 is not begun.
  qeltest::injectStatus("qelContextRender", QEL_ERROR_UNSPECIFIED, 6);  // frame 2's second pass
  EXPECT_FALSE(tryMel("marlox -batch;"));
  EXPECT_EQ(filesBelow(images()), (std::vector<std::string>{"color/untitled.1.png", "opacity/untitled.1.png"}));
  EXPECT_FALSE(errors().empty());
  EXPECT_TRUE(mayahost::Session::current().dialogs().empty()) << "no dialog in a batch";
  // The render context is released on the failing path as well.
  EXPECT_EQ(qeltest::liveCount("Context"), 0u);
}
