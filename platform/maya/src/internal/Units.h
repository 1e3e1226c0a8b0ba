#pragma once
// The scene's units: the angle and linear units that "currentUnit" sets,
// and the conversion of angles between the UI unit that MEL commands and
// scene files speak and the radians that the graph stores and the API
// reads (MPlug, the function sets, MAngle's internal unit). Linear values
// are stored as they are given. Internal to the host library.

#include <string>

#include "internal/Host.h"

namespace mayahost {
namespace detail {

// Radians in one of an angle unit by its long name ("degree", "radian",
// "angMinute", "angSecond"); 0 for a name that is none of them.
double radiansPerAngleUnit(const std::string& longName);
// Centimetres in one of a linear unit by its long name ("millimeter",
// "centimeter", "meter", "kilometer", "inch", "foot", "yard", "mile"); 0
// for a name that is none of them.
double centimetersPerLinearUnit(const std::string& longName);

// Whether values of the attribute on the node are angles: an angle
// attribute, or the key values and the output of an angular animation
// curve (animCurveTA, animCurveUA), whose attributes all curves share.
bool isAngleAttribute(const NodePtr& node, const AttributeData* attribute);
bool isAnglePlug(const PlugRef& plug);

// An angle in the scene's UI unit as radians, and radians in the UI unit.
double angleFromUi(const Host& h, double value);
double angleToUi(const Host& h, double radians);
// A plug's value from MEL or a file into the graph, and back: angles are
// converted, anything else passes unchanged.
double plugValueFromUi(const Host& h, const PlugRef& plug, double value);
double plugValueToUi(const Host& h, const PlugRef& plug, double value);

}  // namespace detail
}  // namespace mayahost
