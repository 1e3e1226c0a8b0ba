#pragma once
// A node's universally unique id, 16 random bytes.

#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MUuid {
 public:
  MUuid();  // invalid (all zero)
  explicit MUuid(const unsigned char bytes[16]);
  explicit MUuid(const MString& text, MStatus* status = nullptr);

  void generate();
  bool valid() const;
  void get(unsigned char bytes[16]) const;
  // 8-4-4-4-12 upper-case hexadecimal digits.
  MString asString() const;
  MStatus copy(const MUuid& other);

  bool operator==(const MUuid& o) const;
  bool operator!=(const MUuid& o) const { return !(*this == o); }
  bool operator<(const MUuid& o) const;

 private:
  unsigned char b_[16];
};
