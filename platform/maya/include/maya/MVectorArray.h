#pragma once
// Array of MVector.

#include <maya/MArrayBase.h>
#include <maya/MVector.h>

MAYAHOST_DEFINE_ARRAY(MVectorArray, MVector);
