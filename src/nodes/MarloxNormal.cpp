/*
 * Feeds its own attribute handles and the NORMAL_MAP node type to shared helpers, which do the
 * set-up, the file-name conversion and the translation.
 */
#include "nodes/MarloxNormal.h"

#include <TolvanePelorin/qel.h>

#include "nodes/MarloxBump.h"

namespace Galvor {

MObject Normal::color;
MObject Normal::filename;
MObject Normal::strength;
MObject Normal::out;

void* Normal::creator() { return new Normal(); }

MStatus Normal::initialize() {
  initializeNormalInputNode(color, filename, strength, out, &addAttribute, &attributeAffects, "MarloxNormal");
  return MS::kSuccess;
}

// The conversion targets color, the same attribute that getValue translates.
void Normal::onFileLoaded() { convertFilenameToFileTexture(filename, color); }

mxo::Value Normal::getValue(Scope& scope) {
  return normalInputNodeValue(scope, thisMObject(), color, strength, QEL_MATERIAL_NODE_NORMAL_MAP);
}

}  // namespace Galvor
