#pragma once
// The IPR branch of the marlox command: marlox -ipr with the flags below,
// taken in this order; several may be given in one call.
//
//   -s    starts an IPR of -cam at -w x -h when none exists
//   -st   stops and deletes the IPR
//   -p b  pauses (true) or resumes (false) it
//   -ir   the result is whether an IPR exists and runs; ends the call
//   -re   takes the Render View's region again
//   -u    shows the latest pixels in the Render View; ends the call
//
// So -s with -st starts nothing that survives the call, and -ir with -u
// only answers the query. An IPR whose render step failed (reported with a
// dialog) is stopped and deleted by the next -ir or -u, which then fails.
// An exception anywhere in the branch stops and deletes the IPR, is shown
// with a dialog, and fails the command; the next -s starts afresh.
//
// Main thread only.

#include <maya/MArgDatabase.h>
#include <maya/MStatus.h>

MStatus marloxIprCommand(const MArgDatabase& args);
