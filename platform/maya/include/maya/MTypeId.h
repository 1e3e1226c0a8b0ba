/*
 * Wraps the unsigned number that identifies a node type; two ids are equal when their numbers are.
 */
#pragma once
// A node type's id.

#include <maya/MTypes.h>

class OPENMAYA_EXPORT MTypeId {
 public:
  MTypeId() = default;
  MTypeId(unsigned int id) : id_(id) {}
  // Only the low 8 bits of id are kept: prefix 0x12 with id 0x134 gives 0x1234.
  MTypeId(unsigned int prefix, unsigned int id) : id_((prefix << 8) | (id & 0xff)) {}
  unsigned int id() const { return id_; }
  bool operator==(const MTypeId& o) const { return id_ == o.id_; }
  bool operator!=(const MTypeId& o) const { return id_ != o.id_; }

 private:
  unsigned int id_ = 0;
};
