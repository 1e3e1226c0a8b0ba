#pragma once
// Array of MDagPath.

#include <maya/MArrayBase.h>
#include <maya/MDagPath.h>

MAYAHOST_DEFINE_ARRAY(MDagPathArray, MDagPath);
