#pragma once
// Array of MColor.

#include <maya/MArrayBase.h>
#include <maya/MColor.h>

MAYAHOST_DEFINE_ARRAY(MColorArray, MColor);
