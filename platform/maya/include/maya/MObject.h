#pragma once
// A handle to any host object: a node, an attribute, a data block, a plug-in.

#include <memory>

#include <maya/MFn.h>
#include <maya/MTypes.h>

namespace mayahost {
namespace detail {
struct ObjectData;
}
}  // namespace mayahost

// The raw layout is fixed: two pointers (the object and its share count),
// no padding, all zero bytes for the null object. Equal handles of one
// object have equal bytes, so code may hash the 16 bytes of a handle.
class OPENMAYA_EXPORT MObject {
 public:
  MObject() = default;
  MObject(const MObject&) = default;
  MObject(MObject&&) noexcept = default;
  MObject& operator=(const MObject&) = default;
  MObject& operator=(MObject&&) noexcept = default;
  ~MObject() = default;

  bool isNull() const;
  MFn::Type apiType() const;
  bool hasFn(MFn::Type type) const;
  const char* apiTypeStr() const;

  bool operator==(const MObject& o) const { return d_ == o.d_; }
  bool operator!=(const MObject& o) const { return d_ != o.d_; }

  static MObject kNullObj;

  // The host's own access to what the handle holds.
  explicit MObject(std::shared_ptr<mayahost::detail::ObjectData> d) : d_(std::move(d)) {}
  const std::shared_ptr<mayahost::detail::ObjectData>& data() const { return d_; }

 private:
  std::shared_ptr<mayahost::detail::ObjectData> d_;
};

static_assert(sizeof(MObject) == 16, "MObject is two pointers");
