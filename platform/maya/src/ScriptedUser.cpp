#include <mayahost/ScriptedUser.h>

#include <algorithm>
#include <thread>

#include <maya/MGlobal.h>
#include <maya/MString.h>
#include <mayahost/Session.h>

namespace mayahost {

namespace {

// How often the loop turns: the host's event loop wakes at least this often.
constexpr std::chrono::milliseconds kTurn(1);

}  // namespace

ScriptedUser& ScriptedUser::mel(double at, const std::string& source) {
  Step step;
  step.at = at;
  step.language = Step::Language::Mel;
  step.source = source;
  steps_.push_back(std::move(step));
  return *this;
}

ScriptedUser& ScriptedUser::python(double at, const std::string& source) {
  Step step;
  step.at = at;
  step.language = Step::Language::Python;
  step.source = source;
  steps_.push_back(std::move(step));
  return *this;
}

ScriptedUser& ScriptedUser::call(double at, std::function<void()> fn) {
  Step step;
  step.at = at;
  step.language = Step::Language::Call;
  step.call = std::move(fn);
  steps_.push_back(std::move(step));
  return *this;
}

bool ScriptedUser::allSucceeded() const {
  return std::all_of(steps_.begin(), steps_.end(), [](const Step& s) { return s.ran && s.ok; });
}

bool ScriptedUser::run(double limit, const std::function<bool()>& done) {
  Session& session = Session::current();
  const Clock::time_point start = Clock::now();
  Clock::time_point lastTimers = start;
  auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  // The steps in time order, ties in the order given.
  std::vector<std::size_t> order(steps_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) { return steps_[a].at < steps_[b].at; });
  std::size_t next = 0;
  while (next < order.size() && steps_[order[next]].ran) ++next;
  turns_ = 0;
  for (;;) {
    const Clock::time_point now = Clock::now();
    const double elapsed = seconds(now - start);
    while (next < order.size() && steps_[order[next]].at <= elapsed) {
      Step& step = steps_[order[next++]];
      step.ranAt = Clock::now();
      step.ran = true;
      switch (step.language) {
        case Step::Language::Mel: step.ok = session.runMel(step.source, "scripted user").ok; break;
        case Step::Language::Python: step.ok = static_cast<bool>(MGlobal::executePythonCommand(MString(step.source.c_str()))); break;
        case Step::Language::Call:
          step.call();
          step.ok = true;
          break;
      }
    }
    // The posted window updates and the idle queue, then the timers due by
    // the wall clock since the last turn, each as often as its period fits.
    session.drainIdle();
    session.pumpTimersFor(seconds(now - lastTimers));
    lastTimers = now;
    ++turns_;
    const bool finished = next >= order.size() && (!done || done());
    if (finished) return true;
    if (elapsed >= limit) return false;
    std::this_thread::sleep_for(kTurn);
  }
}

}  // namespace mayahost
