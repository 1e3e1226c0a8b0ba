/*
 * Answers whether the converter is usable by really loading its library, and supplies the empty
 * command that stands for a negative answer.
 */
#include "interchange/MarloxAxfDLLExists.h"

#include "shell/MayaStatus.h"
#include "shell/os/Library.h"

namespace {

constexpr const char* kSource = "MarloxAxfDLLExists";

}  // namespace

bool isAxfConverterAvailable() {
  os::LibraryHandle library = os::loadLibrary(kAxfConverterLibrary);
  if (!library) return false;
  // Just the answer is needed, so the reference taken above is given back.
  os::freeLibrary(library);
  return true;
}

MarloxAxfDLLExists::~MarloxAxfDLLExists() = default;

MStatus MarloxAxfDLLExists::doIt(const MArgList&) { return MS::kSuccess; }

void* MarloxAxfDLLExists::creator() { return new MarloxAxfDLLExists(); }

MSyntax MarloxAxfDLLExists::newSyntax() {
  MSyntax syntax;
  MARLOX_CHECK_MSTATUS(syntax.addFlag("-sc", "-scene"), kSource);
  return syntax;
}
