#pragma once
// Reader of IES photometric files (the LM-63 text format).
//
// The numeric block is read as one flat stream of numbers, driven by a small
// state machine; every line that does not start with a number is kept as
// header text. Only the photometric subset that the light outline can show is
// accepted: type C photometry with ballast factors of 1.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class IESProcessor {
 public:
  struct IESLightData {
    std::int32_t lampCount = 0;
    double lumensPerLamp = 0.0;  // -1 means absolute photometry
    double candelaMultiplier = 0.0;
    std::int32_t verticalAngleCount = 0;
    std::int32_t horizontalAngleCount = 0;
    std::int32_t photometricType = 0;  // 1 type C, 2 type B, 3 type A
    std::int32_t unitsType = 0;        // 1 feet, 2 metres
    double width = 0.0;
    double length = 0.0;
    double height = 0.0;
    std::int32_t ballastFactor = 0;
    std::int32_t futureUse = 0;
    double inputWatts = -1.0;
    std::vector<double> verticalAngles;    // degrees, file order
    std::vector<double> horizontalAngles;  // degrees, file order
    std::vector<double> candelaValues;     // per horizontal angle, all its vertical angles
    std::string header;                    // every header line, each followed by a line feed

    // True when the record is one that the outline can be built from: at
    // least one lamp, lumens -1 or positive, type C, feet or metres, ballast
    // factors 1, watts not negative, lists matching their counts and each
    // other, angles never decreasing, the last horizontal angle 0, 90, 180
    // or 360 degrees.
    bool isValid() const;
    // Back to the values of a fresh record.
    void clear();
  };

  // The field the numeric reader fills next.
  enum ParseState : int {
    Lamps = 0,
    LumensPerLamp = 1,
    CandelaMultiplier = 2,
    VerticalAngleCount = 3,
    HorizontalAngleCount = 4,
    PhotometricType = 5,
    UnitsType = 6,
    Width = 7,
    Length = 8,
    Height = 9,
    BallastFactor = 10,
    FutureUse = 11,
    InputWatts = 12,
    VerticalAngles = 13,
    HorizontalAngles = 14,
    CandelaValues = 15,
    Done = 16,
    Error = 17,
  };

  // Results of parse.
  enum Result : int {
    Success = 0,
    NoFileName = 1,      // no path given
    WrongFile = 2,       // empty, the first line does not begin with "IESNA", or it is too long
    CannotOpen = 3,      // the file cannot be opened, or is not a regular file
    InvalidData = 4,     // read completely, but the record fails isValid
    ParsingFailed = 5,   // a number did not parse, numbers follow the candela table, or a line is too long
    UnexpectedEnd = 6,   // the numbers ended before the candela table was complete
  };

  // Reads the file at path (null for none) into data. Returns a Result code;
  // on every code but Success the record is left cleared. Only a regular
  // file is read: anything else (a folder, a device, a pipe) is CannotOpen.
  // A line longer than kMaxLineLength bytes ends the read: WrongFile when it
  // is the first line, ParsingFailed otherwise (LM-63 lines are far
  // shorter). Numbers are read with a period as the decimal separator
  // whatever the process locale, and the process locale is left alone.
  static int parse(const wchar_t* path, IESLightData& data);

  // The longest line read, in bytes (1 MiB).
  static constexpr std::size_t kMaxLineLength = std::size_t(1) << 20;

  // Angles in degrees closer than 2^-23 count as equal.
  static constexpr double kAngleEpsilon = 1.1920928955078125e-7;
  static bool isNearAngle(double angle, double reference);
};
