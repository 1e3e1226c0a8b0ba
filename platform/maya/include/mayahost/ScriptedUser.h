#pragma once
// A scripted user for tests: MEL or Python steps run at set times while the
// host's event loop goes on, as a user would edit the scene while a render
// runs. Between steps the loop does what the real host's event loop does:
// it shows the Render View updates that other threads posted, runs the
// idle queue, and calls the timers at their periods by the wall clock.
//
//   mayahost::ScriptedUser user;
//   user.mel(0.2, "setAttr ball.translateX 3;").python(0.5, "cmds.delete('ball')");
//   user.run(10.0, [] { return shown(); });
//
// Main thread only.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <maya/MTypes.h>

namespace mayahost {

class OPENMAYA_EXPORT ScriptedUser {
 public:
  using Clock = std::chrono::steady_clock;

  // What a step did.
  struct Step {
    enum class Language { Mel, Python, Call };
    double at = 0;  // seconds after run began
    Language language = Language::Mel;
    std::string source;
    std::function<void()> call;
    bool ran = false;
    bool ok = false;
    Clock::time_point ranAt;  // when it ran
  };

  // Steps at seconds after run begins, in any order; those due together run
  // in the order given.
  ScriptedUser& mel(double at, const std::string& source);
  ScriptedUser& python(double at, const std::string& source);
  // Any work of the test's own at a set time.
  ScriptedUser& call(double at, std::function<void()> fn);

  // Runs the event loop until every step has run and done() (when given)
  // answers true, or until limit seconds have passed. True when it ended
  // with every step run and done() true.
  bool run(double limit, const std::function<bool()>& done = std::function<bool()>());

  const std::vector<Step>& steps() const { return steps_; }
  // Every step ran and succeeded.
  bool allSucceeded() const;
  // The loop's turns in the last run (each: updates shown, idle drained,
  // timers due called).
  int turns() const { return turns_; }

 private:
  std::vector<Step> steps_;
  int turns_ = 0;
};

}  // namespace mayahost
