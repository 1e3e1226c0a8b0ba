#pragma once
// Array of MString.

#include <maya/MArrayBase.h>
#include <maya/MString.h>

MAYAHOST_DEFINE_ARRAY(MStringArray, MString);
