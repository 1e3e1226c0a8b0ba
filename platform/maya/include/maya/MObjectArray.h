#pragma once
// Array of MObject.

#include <maya/MArrayBase.h>
#include <maya/MObject.h>

MAYAHOST_DEFINE_ARRAY(MObjectArray, MObject);
