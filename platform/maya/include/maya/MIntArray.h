#pragma once
// Array of int.

#include <maya/MArrayBase.h>


MAYAHOST_DEFINE_ARRAY(MIntArray, int);
