#pragma once
// Array of MFloatVector.

#include <maya/MArrayBase.h>
#include <maya/MFloatVector.h>

MAYAHOST_DEFINE_ARRAY(MFloatVectorArray, MFloatVector);
