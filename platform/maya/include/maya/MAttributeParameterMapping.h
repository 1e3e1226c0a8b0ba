#pragma once
// How one parameter of a shading node's Viewport 2.0 fragment is fed: the
// node attribute that drives it (empty: none), whether a connection into
// that attribute may drive it, and whether Viewport 2.0 may rename the
// parameter when it joins fragments (the name it ended up with is the
// resolved name, filled in by the host once the fragment is built).

#include <vector>

#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

namespace MHWRender {

class OPENMAYA_EXPORT MAttributeParameterMapping {
 public:
  MAttributeParameterMapping(const MString& parameterName, const MString& attributeName, bool allowConnection,
                             bool allowRename);

  const MString& parameterName() const { return parameterName_; }
  const MString& attributeName() const { return attributeName_; }
  // Empty until the host has built the fragment.
  const MString& resolvedParameterName() const { return resolvedParameterName_; }
  bool allowConnection() const { return allowConnection_; }
  bool allowRename() const { return allowRename_; }

  // The host's side: the name the parameter has in the built shader.
  void setResolvedParameterName(const MString& name) { resolvedParameterName_ = name; }

 private:
  MString parameterName_;
  MString attributeName_;
  MString resolvedParameterName_;
  bool allowConnection_ = true;
  bool allowRename_ = true;
};

class OPENMAYA_EXPORT MAttributeParameterMappingList {
 public:
  unsigned int length() const { return static_cast<unsigned int>(mappings_.size()); }
  // kFailure for an index out of range.
  MStatus getMapping(unsigned int index, MAttributeParameterMapping& mapping) const;
  // The first mapping of that parameter name; null when there is none.
  const MAttributeParameterMapping* findByParameterName(const MString& parameterName) const;
  void append(const MAttributeParameterMapping& mapping) { mappings_.push_back(mapping); }
  void clear() { mappings_.clear(); }

  // The host's side: the mapping at the index, for filling in resolved names.
  MAttributeParameterMapping* at(unsigned int index);

 private:
  std::vector<MAttributeParameterMapping> mappings_;
};

}  // namespace MHWRender
