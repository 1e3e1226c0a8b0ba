#pragma once
// Typed reads of a node's attributes with defaults: a missing plug, or a
// read that fails, gives the default.

#include <maya/MColor.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MObject.h>
#include <maya/MString.h>

class DependencyNode {
 public:
  explicit DependencyNode(const MObject& node);
  virtual ~DependencyNode();

  DependencyNode(const DependencyNode&) = delete;
  DependencyNode& operator=(const DependencyNode&) = delete;

  bool getBool(const MString& name, bool defaultValue) const;
  // Enum attributes are read as shorts.
  short getShort(const MString& name, short defaultValue) const;
  int getInt(const MString& name, int defaultValue) const;
  float getFloat(const MString& name, float defaultValue) const;
  double getDouble(const MString& name, double defaultValue) const;
  // Red, green and blue from the plug's first three children; the alpha is
  // always the default's.
  MColor getColor(const MString& name, const MColor& defaultValue) const;

  const MFnDependencyNode& node() const { return node_; }

 private:
  template <typename T>
  T read(const MString& name, T defaultValue) const;

  MFnDependencyNode node_;
};
