#pragma once
// Array of MPlug.

#include <maya/MArrayBase.h>
#include <maya/MPlug.h>

MAYAHOST_DEFINE_ARRAY(MPlugArray, MPlug);
