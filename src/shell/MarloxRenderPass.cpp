/*
 * Supplies what Maya needs to register and create the node type.
 */
#include "shell/MarloxRenderPass.h"

// Binary scene files store this id, so changing it orphans saved nodes.
const MTypeId MarloxRenderPass::id(MarloxRenderPass::kTypeIdValue);
const MString MarloxRenderPass::kTypeName("QELRenderPass");

MarloxRenderPass::~MarloxRenderPass() = default;

void* MarloxRenderPass::creator() { return new MarloxRenderPass(); }

MStatus MarloxRenderPass::initialize() { return MS::kSuccess; }
