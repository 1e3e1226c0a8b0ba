#pragma once
// Small readers of host nodes that the translated objects and the shader
// lookups share. Each attaches a function set to the node and finds the
// plug by name; a node that is none, or a missing plug, gives the default.

#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MString.h>

int getNodeInt(const MObject& node, const MString& attribute, int defaultValue);
MString getNodeString(const MObject& node, const MString& attribute, const MString& defaultValue);
bool getNodeBool(const MObject& node, const MString& attribute, bool defaultValue);

// The plug that feeds this one, for the shader lookups: the first source of
// the plug itself, else of its first child with a connection (children 0,
// 1 and 2 are looked at). A source on an animation curve counts as no
// connection: the attribute then gives its current value. False when no
// source decides.
bool findConnectedSourcePlug(const MPlug& plug, MPlug& source);
