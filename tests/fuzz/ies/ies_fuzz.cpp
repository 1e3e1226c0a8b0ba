// Fuzz target of the IES reader (IESProcessor::parse): any bytes as an IES
// file. Besides the sanitizers' findings, it checks what parse promises: a
// record it accepts is valid, and a refused one is left cleared.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lights/IES/IESProcessor.h"
#include "shell/StringUtils.h"
#include "FuzzInputFile.h"

namespace {

bool isCleared(const IESProcessor::IESLightData& d) {
  const IESProcessor::IESLightData fresh;
  return d.lampCount == fresh.lampCount && d.verticalAngleCount == fresh.verticalAngleCount &&
         d.horizontalAngleCount == fresh.horizontalAngleCount && d.inputWatts == fresh.inputWatts &&
         d.verticalAngles.empty() && d.horizontalAngles.empty() && d.candelaValues.empty() && d.header.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzInputFile file(".ies");
  static const std::wstring path = toWide(file.path());
  file.write(data, size);

  IESProcessor::IESLightData record;
  record.lampCount = 7;  // a stale value that a refusal must clear
  const int result = IESProcessor::parse(path.c_str(), record);
  if (result == IESProcessor::Success) {
    if (!record.isValid()) std::abort();
  } else if (!isCleared(record)) {
    std::abort();
  }
  return 0;
}
