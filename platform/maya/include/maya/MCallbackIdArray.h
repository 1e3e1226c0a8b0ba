#pragma once
// Array of MCallbackId.

#include <maya/MArrayBase.h>
#include <maya/MTypes.h>

MAYAHOST_DEFINE_ARRAY(MCallbackIdArray, MCallbackId);
