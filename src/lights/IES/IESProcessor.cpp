#include "lights/IES/IESProcessor.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <locale.h>
#include <map>
#include <system_error>
#include <vector>

#include "shell/StringUtils.h"

namespace {

using Data = IESProcessor::IESLightData;
using State = IESProcessor::ParseState;
using Handler = State (*)(Data&, const std::string&);

const char* const kWhiteSpace = " \t\n\v\f\r";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A base-10 signed integer from the start of the token: an optional sign,
// then digits; the rest of the token is ignored. Values beyond 32 bits
// saturate, as the C library's conversion does. False when no digit starts
// the token.
bool readInteger(const std::string& token, std::int32_t& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  if (i >= token.size() || !isDigit(token[i])) return false;
  const std::int64_t limit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
  std::int64_t value = 0;
  for (; i < token.size() && isDigit(token[i]); ++i) value = std::min(value * 10 + (token[i] - '0'), limit);
  if (negative)
    out = static_cast<std::int32_t>(-value);
  else
    out = static_cast<std::int32_t>(std::min(value, limit - 1));
  return true;
}

// The C locale for the few conversions that std::from_chars leaves to us.
locale_t classicNumericLocale() {
  static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  return locale;
}

// A double from the longest prefix of the token that forms a decimal number
// (optional sign, digits, optional point and digits, optional exponent, or
// the textual infinity and NaN), with a period as the decimal separator
// whatever the process locale. False when no such prefix exists.
bool readReal(const std::string& token, double& out) {
  const char* begin = token.data();
  const char* end = begin + token.size();
  bool negative = false;
  if (begin != end && (*begin == '+' || *begin == '-')) negative = *begin++ == '-';
  if (begin != end && (*begin == '+' || *begin == '-')) return false;  // a second sign
  double value = 0.0;
  std::from_chars_result r = std::from_chars(begin, end, value, std::chars_format::general);
  if (r.ptr == begin) return false;
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond the range of double: infinity or a value near zero, as the C
    // library gives it for the same digits.
    std::string digits(begin, r.ptr);
    value = strtod_l(digits.c_str(), nullptr, classicNumericLocale());
  }
  out = negative ? -value : value;
  return true;
}

template <std::int32_t Data::*Field, State Next>
State integerField(Data& data, const std::string& token) {
  return readInteger(token, data.*Field) ? Next : IESProcessor::Error;
}

template <double Data::*Field, State Next>
State realField(Data& data, const std::string& token) {
  return readReal(token, data.*Field) ? Next : IESProcessor::Error;
}

// Appends to a list until it holds count values; a count of zero or less is
// never reached, so the list keeps consuming.
State appendValue(std::vector<double>& list, std::int32_t count, const std::string& token, State self, State next) {
  double value = 0.0;
  if (!readReal(token, value)) return IESProcessor::Error;
  list.push_back(value);
  return static_cast<std::int64_t>(list.size()) == count ? next : self;
}

State verticalAngle(Data& data, const std::string& token) {
  return appendValue(data.verticalAngles, data.verticalAngleCount, token, IESProcessor::VerticalAngles,
                     IESProcessor::HorizontalAngles);
}

State horizontalAngle(Data& data, const std::string& token) {
  return appendValue(data.horizontalAngles, data.horizontalAngleCount, token, IESProcessor::HorizontalAngles,
                     IESProcessor::CandelaValues);
}

State candelaValue(Data& data, const std::string& token) {
  // The table size is the 32-bit product of the two counts.
  auto count = static_cast<std::int32_t>(static_cast<std::uint32_t>(data.verticalAngleCount) *
                                         static_cast<std::uint32_t>(data.horizontalAngleCount));
  return appendValue(data.candelaValues, count, token, IESProcessor::CandelaValues, IESProcessor::Done);
}

// One handler per state that reads a token, built once and shared by every
// parse.
const std::map<State, Handler>& stateTable() {
  static const std::map<State, Handler> table = {
      {IESProcessor::Lamps, &integerField<&Data::lampCount, IESProcessor::LumensPerLamp>},
      {IESProcessor::LumensPerLamp, &realField<&Data::lumensPerLamp, IESProcessor::CandelaMultiplier>},
      {IESProcessor::CandelaMultiplier, &realField<&Data::candelaMultiplier, IESProcessor::VerticalAngleCount>},
      {IESProcessor::VerticalAngleCount,
       &integerField<&Data::verticalAngleCount, IESProcessor::HorizontalAngleCount>},
      {IESProcessor::HorizontalAngleCount,
       &integerField<&Data::horizontalAngleCount, IESProcessor::PhotometricType>},
      {IESProcessor::PhotometricType, &integerField<&Data::photometricType, IESProcessor::UnitsType>},
      {IESProcessor::UnitsType, &integerField<&Data::unitsType, IESProcessor::Width>},
      {IESProcessor::Width, &realField<&Data::width, IESProcessor::Length>},
      {IESProcessor::Length, &realField<&Data::length, IESProcessor::Height>},
      {IESProcessor::Height, &realField<&Data::height, IESProcessor::BallastFactor>},
      {IESProcessor::BallastFactor, &integerField<&Data::ballastFactor, IESProcessor::FutureUse>},
      {IESProcessor::FutureUse, &integerField<&Data::futureUse, IESProcessor::InputWatts>},
      {IESProcessor::InputWatts, &realField<&Data::inputWatts, IESProcessor::VerticalAngles>},
      {IESProcessor::VerticalAngles, &verticalAngle},
      {IESProcessor::HorizontalAngles, &horizontalAngle},
      {IESProcessor::CandelaValues, &candelaValue},
  };
  return table;
}

enum class LineRead { kLine, kEnd, kTooLong };

// One line of text of at most IESProcessor::kMaxLineLength bytes, read into
// buffer (of that size plus one): a carriage return before the line feed is
// not part of it. A longer line is not read.
LineRead readLine(std::istream& in, std::vector<char>& buffer, std::string& line) {
  in.getline(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  const std::streamsize extracted = in.gcount();
  if (in.bad()) return LineRead::kEnd;
  const bool atEnd = in.eof();
  if (in.fail() && !atEnd) return LineRead::kTooLong;  // the buffer filled before a line feed
  if (atEnd && extracted == 0) return LineRead::kEnd;
  // The line feed is counted when it was read, not when the file ended.
  line.assign(buffer.data(), static_cast<std::size_t>(atEnd ? extracted : extracted - 1));
  if (!atEnd && !line.empty() && line.back() == '\r') line.pop_back();
  return LineRead::kLine;
}

// Reads the header line and the rest of the file, feeding every number to
// the state machine as it comes. Lines that start with a digit or a minus
// sign (after white space) are numbers, wherever they stand; every other
// line is header text.
int readFile(std::istream& in, Data& data) {
  std::vector<char> buffer(IESProcessor::kMaxLineLength + 1);
  std::string line;
  data.header.clear();
  if (readLine(in, buffer, line) != LineRead::kLine) return IESProcessor::WrongFile;
  data.header += line;
  data.header += '\n';
  if (data.header.compare(0, 5, "IESNA") != 0) return IESProcessor::WrongFile;

  const std::map<State, Handler>& table = stateTable();
  State state = IESProcessor::Lamps;
  bool anyToken = false;
  std::string token;
  for (LineRead read; (read = readLine(in, buffer, line)) != LineRead::kEnd;) {
    if (read == LineRead::kTooLong) return IESProcessor::ParsingFailed;
    std::size_t pos = line.find_first_not_of(kWhiteSpace);
    if (pos == std::string::npos || !(isDigit(line[pos]) || line[pos] == '-')) {
      data.header += line;
      data.header += '\n';
      continue;
    }
    while (pos != std::string::npos) {
      std::size_t end = line.find_first_of(kWhiteSpace, pos);
      token.assign(line, pos, end == std::string::npos ? std::string::npos : end - pos);
      anyToken = true;
      if (state == IESProcessor::Done || state == IESProcessor::Error) return IESProcessor::ParsingFailed;
      state = table.at(state)(data, token);
      pos = end == std::string::npos ? end : line.find_first_not_of(kWhiteSpace, end);
    }
  }
  if (!anyToken) return IESProcessor::UnexpectedEnd;
  return state == IESProcessor::Done ? IESProcessor::Success : IESProcessor::UnexpectedEnd;
}

bool nonDecreasing(const std::vector<double>& values) {
  for (std::size_t i = 1; i < values.size(); ++i)
    if (!(values[i] >= values[i - 1])) return false;
  return true;
}

}  // namespace

bool IESProcessor::isNearAngle(double angle, double reference) { return std::fabs(angle - reference) < kAngleEpsilon; }

bool IESProcessor::IESLightData::isValid() const {
  if (lampCount < 1) return false;
  if (!(lumensPerLamp == -1.0 || lumensPerLamp > 0.0)) return false;
  if (photometricType != 1) return false;
  if (unitsType != 1 && unitsType != 2) return false;
  if (ballastFactor != 1 || futureUse != 1) return false;
  if (!(inputWatts >= 0.0)) return false;
  if (horizontalAngles.size() * verticalAngles.size() != candelaValues.size()) return false;
  if (static_cast<std::int64_t>(horizontalAngles.size()) != horizontalAngleCount) return false;
  if (static_cast<std::int64_t>(verticalAngles.size()) != verticalAngleCount) return false;
  if (!nonDecreasing(horizontalAngles) || !nonDecreasing(verticalAngles)) return false;
  if (horizontalAngles.empty()) return false;
  double last = horizontalAngles.back();
  return isNearAngle(last, 0.0) || isNearAngle(last, 90.0) || isNearAngle(last, 180.0) || isNearAngle(last, 360.0);
}

void IESProcessor::IESLightData::clear() { *this = IESLightData(); }

int IESProcessor::parse(const wchar_t* path, IESLightData& data) {
  data.clear();
  if (path == nullptr) return NoFileName;
  const std::string file = fromWide(path);
  // Only a regular file (links followed): a folder has no text, and a
  // device or a pipe can block the open or never end.
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return CannotOpen;
  std::ifstream in(file, std::ios::in | std::ios::binary);
  if (!in.is_open()) return CannotOpen;

  int result = readFile(in, data);
  if (result == Success && !data.isValid()) result = InvalidData;
  if (result != Success) data.clear();
  return result;
}
