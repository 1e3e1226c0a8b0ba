/*
 * Keeps a file name as a directory part and a name part, and works out the real location when
 * asked. The setters leave the directory part empty or ending in a separator, so joining the two
 * needs no check. Expansion of variables and tilde comes first, then resolution to an absolute,
 * normalized path. The resolved parts and the existence test start from that path on each call, so
 * they follow changes to the environment or workspace root.
 */
#include <maya/MFileObject.h>

#include <filesystem>

#include "internal/Host.h"

namespace fs = std::filesystem;

MStatus MFileObject::setRawFullName(const MString& fullName) {
  const std::string& s = fullName.str();
  size_t slash = s.find_last_of("/\\");
  if (slash == std::string::npos) {
    path_ = MString();
    name_ = fullName;
  } else {
    // The separator stays with the path: "/a/b.ma" splits into "/a/" and "b.ma".
    path_ = MString(s.substr(0, slash + 1));
    name_ = MString(s.substr(slash + 1));
  }
  return MS::kSuccess;
}

MStatus MFileObject::setRawName(const MString& name) {
  name_ = name;
  return MS::kSuccess;
}

MStatus MFileObject::setRawPath(const MString& path) {
  std::string p = path.str();
  // An empty path stays empty, or a bare name would turn into one at the root.
  if (!p.empty() && p.back() != '/' && p.back() != '\\') p += '/';
  path_ = MString(p);
  return MS::kSuccess;
}

MStatus MFileObject::setResolveMethod(MFileResolveMethod method) {
  method_ = method;
  return MS::kSuccess;
}

MString MFileObject::rawFullName() const { return path_ + name_; }
MString MFileObject::rawName() const { return name_; }
MString MFileObject::rawPath() const { return path_; }

MString MFileObject::expandedFullName() const {
  return rawFullName().expandEnvironmentVariablesAndTilde();
}

MString MFileObject::resolvedFullName() const {
  std::string s = expandedFullName().str();
  for (char& c : s)
    if (c == '\\') c = '/';
  if (s.empty()) return MString();
  fs::path p(s);
  if (p.is_relative()) {
    const std::string& root = mayahost::detail::host().workspaceRoot;
    p = (root.empty() ? fs::current_path() : fs::path(root)) / p;
  }
  return MString(p.lexically_normal().string());
}

MString MFileObject::resolvedName() const {
  return MString(fs::path(resolvedFullName().str()).filename().string());
}

MString MFileObject::resolvedPath() const {
  std::string p = fs::path(resolvedFullName().str()).parent_path().string();
  if (!p.empty() && p.back() != '/') p += '/';
  return MString(p);
}

bool MFileObject::exists() const {
  std::error_code ec;
  // An empty name is false even if the directory exists.
  return !name_.isEmpty() && fs::exists(resolvedFullName().str(), ec);
}
