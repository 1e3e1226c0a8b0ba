/*
 * Supplies what a file translator does when a derived class overrides nothing: it claims no file,
 * announces neither reading nor writing, and fails if either is called anyway. A capability query
 * and the method it announces both refuse by default, so they have to be overridden together.
 */
#include <maya/MPxFileTranslator.h>

MPxFileTranslator::MPxFileTranslator() = default;
MPxFileTranslator::~MPxFileTranslator() = default;

MStatus MPxFileTranslator::reader(const MFileObject&, const MString&, FileAccessMode) { return MS::kFailure; }
MStatus MPxFileTranslator::writer(const MFileObject&, const MString&, FileAccessMode) { return MS::kFailure; }
bool MPxFileTranslator::haveReadMethod() const { return false; }
bool MPxFileTranslator::haveWriteMethod() const { return false; }
bool MPxFileTranslator::haveNamespaceSupport() const { return false; }
bool MPxFileTranslator::haveReferenceMethod() const { return false; }
bool MPxFileTranslator::allowMultipleFileOptimization() const { return false; }
MString MPxFileTranslator::defaultExtension() const { return MString(); }
MString MPxFileTranslator::filter() const { return MString("*.*"); }
bool MPxFileTranslator::canBeOpened() const { return true; }

// Ignores its arguments, so a translator that recognises files by their content must override it.
MPxFileTranslator::MFileKind MPxFileTranslator::identifyFile(const MFileObject&, const char*, short) const {
  return kNotMyFileType;
}

MPxFileTranslator::FileAccessMode MPxFileTranslator::fileAccessMode() { return kUnknownAccessMode; }
