#pragma once
// A fresh host session with marloxLocation registered and empty tables, a
// scratch folder, and a writer for hand-made data files.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <mayahost/Session.h>

#include "mel/Value.h"

// Little-endian bytes in the layout of the location files.
class DatWriter {
 public:
  DatWriter& i32(std::int32_t v);
  DatWriter& f32(float v);
  DatWriter& str(const std::string& s);            // the length, then the bytes
  DatWriter& raw(const std::string& bytes);
  DatWriter& location(const std::string& name, float v1, float v2, float v3, std::int32_t country);
  // A zone: name, shape type, offset, then its (lon, lat) points.
  DatWriter& zone(const std::string& name, std::int32_t type, float offset, const std::vector<std::pair<float, float>>& points);
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

class LocationTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  static mayahost::Session& session() { return mayahost::Session::current(); }

  mel::Value mel(const std::string& source);
  std::string melError(const std::string& source);

  // The scratch folder, with a trailing separator.
  const std::string& folder() const { return folder_; }
  void writeFile(const std::string& name, const std::string& bytes) const;
  // Writes the three files under folder() + prefix and loads them.
  void load(const DatWriter& countries, const DatWriter& locations, const DatWriter& zones,
            const std::string& prefix = std::string());
  // A quoted MEL string literal.
  static std::string quoted(const std::string& text);

 private:
  std::string folder_;
};
