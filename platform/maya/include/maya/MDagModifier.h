#pragma once
// The DAG variant of MDGModifier.
#include <maya/MDGModifier.h>
