#pragma once
// Array of MFloatPoint.

#include <maya/MArrayBase.h>
#include <maya/MFloatPoint.h>

MAYAHOST_DEFINE_ARRAY(MFloatPointArray, MFloatPoint);
