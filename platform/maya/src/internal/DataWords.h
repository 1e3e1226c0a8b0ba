#pragma once
// The words of a command's value list, as setAttr reads them: numbers and
// strings, arrays spread out. Internal to the host library.

#include <string>
#include <vector>

#include "mel/Value.h"

namespace mayahost {
namespace detail {

struct DataWord {
  bool isString = false;
  bool isNumber = false;  // a number, or a string that reads as one ("1.5", "yes")
  double num = 0;
  std::string text;  // the string, or the number as written back
  // The word as MEL source: a number as it is, a string in quotes.
  std::string literal() const;
};

std::vector<DataWord> dataWords(const std::vector<mel::Value>& values, size_t from);

}  // namespace detail
}  // namespace mayahost
