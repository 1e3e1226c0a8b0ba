// Fuzz target of the MEL parser: any bytes as MEL source. Parsing only: a
// syntax error is an answer, anything else thrown or any sanitizer finding
// is a fault. (Running the parsed code belongs to the commands it calls.)

#include <cstddef>
#include <cstdint>
#include <string>

#include "Parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  try {
    mel::Parser parser(source, "fuzz.mel");
    (void)parser.parse();
  } catch (const mel::SyntaxError&) {
  }
  return 0;
}
