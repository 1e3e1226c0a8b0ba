#pragma once
// Array of double.

#include <maya/MArrayBase.h>


MAYAHOST_DEFINE_ARRAY(MDoubleArray, double);
