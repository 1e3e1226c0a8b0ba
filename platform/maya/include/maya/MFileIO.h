#pragma once
// Scene files: what is being read, new and open.

#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MFileIO {
 public:
  // True while a scene file is being read (nodes made then come from the file).
  static bool isReadingFile();
  static bool isWritingFile() { return false; }
  static bool isOpeningFile();
  static MString currentFile();
  static MStatus newFile(bool force = false);
  static MStatus open(const MString& fileName, const char* type = nullptr, bool force = false);
};
