#pragma once
// Array of float.

#include <maya/MArrayBase.h>


MAYAHOST_DEFINE_ARRAY(MFloatArray, float);
