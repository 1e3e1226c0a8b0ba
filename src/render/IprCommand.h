#pragma once
// The IPR branch of the marlox command (marlox -ipr with -s, -st, -p, -ir,
// -re, -u).
//
// The interactive preview render is not part of this build: -s fails with
// an error saying so, -ir answers false, and the flags that act on a
// running IPR find none and do nothing.

#include <maya/MArgDatabase.h>
#include <maya/MStatus.h>

MStatus marloxIprCommand(const MArgDatabase& args);
