#pragma once
// Array of MPoint.

#include <maya/MArrayBase.h>
#include <maya/MPoint.h>

MAYAHOST_DEFINE_ARRAY(MPointArray, MPoint);
