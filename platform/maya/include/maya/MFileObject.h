#pragma once
// A file name as the host hands it around: the raw name as given, and the
// name resolved against the workspace.

#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MFileObject {
 public:
  enum MFileResolveMethod { kNone = 0, kExact = 1, kDirMap = 2, kReferenceMappings = 4, kRelative = 8, kInputFile = 16, kStrict = kExact | kDirMap };

  MFileObject() = default;

  MStatus setRawFullName(const MString& fullName);
  MStatus setRawName(const MString& name);
  MStatus setRawPath(const MString& path);
  MStatus setFullName(const MString& fullName) { return setRawFullName(fullName); }
  MStatus setName(const MString& name) { return setRawName(name); }
  MStatus setResolveMethod(MFileResolveMethod method);
  MFileResolveMethod resolveMethod() const { return method_; }

  MString rawFullName() const;
  MString rawName() const;
  MString rawPath() const;
  MString fullName() const { return resolvedFullName(); }
  MString name() const { return resolvedName(); }
  MString path() const { return resolvedPath(); }
  // Relative names resolve against the workspace root.
  MString resolvedFullName() const;
  MString resolvedName() const;
  MString resolvedPath() const;
  MString expandedFullName() const;
  bool exists() const;
  bool isSet() const { return !path_.isEmpty() || !name_.isEmpty(); }

 private:
  MString path_;  // with a trailing '/' when set
  MString name_;
  MFileResolveMethod method_ = kExact;
};
