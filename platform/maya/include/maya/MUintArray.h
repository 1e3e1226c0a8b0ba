#pragma once
// Array of unsigned int.

#include <maya/MArrayBase.h>


MAYAHOST_DEFINE_ARRAY(MUintArray, unsigned int);
