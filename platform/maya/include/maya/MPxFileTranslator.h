/*
 * A derived translator describes its format through the const queries and does the work in reader
 * and writer. Both take the same mode type, so one body can tell opening from importing, or saving
 * from exporting. None of the virtuals is pure, so a read-only format can leave writer alone.
 */
#pragma once
// Base of a plug-in file translator: reads or writes scene files of its format
// for the host's file command.

#include <maya/MFileObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MPxFileTranslator {
 public:
  enum MFileKind { kIsMyFileType, kCouldBeMyFileType, kNotMyFileType };
  enum FileAccessMode {
    kUnknownAccessMode,
    kOpenAccessMode,
    kReferenceAccessMode,
    kImportAccessMode,
    kSaveAccessMode,
    kExportAccessMode,
    kExportActiveAccessMode
  };

  MPxFileTranslator();
  virtual ~MPxFileTranslator();

  virtual MStatus reader(const MFileObject& file, const MString& optionsString, FileAccessMode mode);
  virtual MStatus writer(const MFileObject& file, const MString& optionsString, FileAccessMode mode);
  virtual bool haveReadMethod() const;
  virtual bool haveWriteMethod() const;
  virtual bool haveNamespaceSupport() const;
  virtual bool haveReferenceMethod() const;
  virtual bool allowMultipleFileOptimization() const;
  virtual MString defaultExtension() const;
  virtual MString filter() const;
  virtual bool canBeOpened() const;
  // Read at most size bytes: the length is passed separately, so do not count on a terminating
  // zero.
  virtual MFileKind identifyFile(const MFileObject& file, const char* buffer, short size) const;

  static FileAccessMode fileAccessMode();
};
