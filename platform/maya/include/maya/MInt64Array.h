#pragma once
// Array of MInt64.

#include <maya/MArrayBase.h>
#include <maya/MTypes.h>

MAYAHOST_DEFINE_ARRAY(MInt64Array, MInt64);
