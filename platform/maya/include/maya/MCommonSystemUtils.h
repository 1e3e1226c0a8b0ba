#pragma once
// Operating-system services of the host: folders and the environment.

#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MCommonSystemUtils {
 public:
  // Makes the folder and any missing parents; success when it exists already.
  static MStatus makeDirectory(const MString& path);
  static MString getEnv(const MString& variable, MStatus* status = nullptr);
  static MStatus putEnv(const MString& variable, const MString& value);
};
