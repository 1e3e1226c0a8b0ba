/*
 * Finds the processor name in "key: value" lines, ranking the keys by preference. cpuName only
 * opens the system's file; the parsing works on any stream.
 */
#include "shell/os/CpuInfo.h"

#include <array>
#include <fstream>

namespace os {

namespace {

std::string trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string cpuNameFromCpuInfo(std::istream& cpuInfo) {
  // Keys in order of preference; "model name" is what x86 systems give.
  const std::array<const char*, 4> keys = {"model name", "Model", "Processor", "cpu model"};
  std::array<std::string, 4> found;
  std::string line;
  while (std::getline(cpuInfo, line)) {
    // Only the first colon splits the line, so a value may contain colons itself.
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = trim(line.substr(0, colon));
    std::string value = trim(line.substr(colon + 1));
    if (value.empty()) continue;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // The first non-empty value of a key wins; later processors repeat the same keys.
      if (key == keys[i] && found[i].empty()) found[i] = value;
    }
    // Nothing can outrank the first key, so reading stops here. Values of lesser keys wait until
    // the whole text has been read.
    if (!found[0].empty()) return found[0];
  }
  for (const std::string& value : found) {
    if (!value.empty()) return value;
  }
  return std::string();
}

std::string cpuName() {
  std::ifstream in("/proc/cpuinfo");
  if (!in) return std::string();
  return cpuNameFromCpuInfo(in);
}

}  // namespace os
