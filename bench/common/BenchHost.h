#pragma once
// The host session of the in-process benchmarks: a fresh session, render
// thread state and renderer stand-in, with a data folder of its own that is
// removed afterwards. With the settings node, the test host plug-in is
// loaded and the render-settings node type and node are made, as the render
// context expects them.

#include <string>

class BenchHost {
 public:
  enum class Settings { kNone, kNode };

  explicit BenchHost(Settings settings = Settings::kNode);
  ~BenchHost();
  BenchHost(const BenchHost&) = delete;
  BenchHost& operator=(const BenchHost&) = delete;

  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};
