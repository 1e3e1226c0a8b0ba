#pragma once
// The arguments of a command invocation, flags included, as written.

#include <vector>

#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MTypes.h>

class MVector;
class MPoint;
class MMatrix;

class OPENMAYA_EXPORT MArgList {
 public:
  static const unsigned int kInvalidArgIndex = 0xffffffffu;

  MArgList() = default;

  unsigned int length(MStatus* status = nullptr) const;
  bool asBool(unsigned int index, MStatus* status = nullptr) const;
  int asInt(unsigned int index, MStatus* status = nullptr) const;
  double asDouble(unsigned int index, MStatus* status = nullptr) const;
  MString asString(unsigned int index, MStatus* status = nullptr) const;
  // Reads three numbers from index on and advances index past them.
  MVector asVector(unsigned int& index, unsigned int numElements = 3, MStatus* status = nullptr) const;
  MPoint asPoint(unsigned int& index, unsigned int numElements = 3, MStatus* status = nullptr) const;
  MMatrix asMatrix(unsigned int& index, MStatus* status = nullptr) const;
  MStringArray asStringArray(unsigned int& index, MStatus* status = nullptr) const;
  MIntArray asIntArray(unsigned int& index, MStatus* status = nullptr) const;
  MDoubleArray asDoubleArray(unsigned int& index, MStatus* status = nullptr) const;
  // The position of a flag ("-f" or "-flag"), kInvalidArgIndex when absent.
  unsigned int flagIndex(const char* shortFlag, const char* longFlag = nullptr) const;

  MArgList& addArg(bool arg);
  MArgList& addArg(int arg);
  MArgList& addArg(double arg);
  MArgList& addArg(const MString& arg);

  // The host's own view: whether an entry was written as a flag; arrays keep
  // their elements for asStringArray and the like.
  bool isFlag(unsigned int index) const { return index < flag_.size() && flag_[index]; }
  void addFlag(const MString& name);  // "-name"
  void addArray(const MStringArray& elements);

 private:
  std::vector<MString> items_;
  std::vector<bool> flag_;
  std::vector<std::vector<MString>> arrays_;  // elements of array arguments
};
