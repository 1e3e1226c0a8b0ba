#pragma once
// The set-up shared by the plug-in's value nodes (the utility and texture
// nodes): each node lists its attributes in a table, in the order they are
// added, and one call creates them with their roles, defaults and ranges,
// adds them and declares that every attribute but the output affects it.
// Failed statuses are reported in the host's way under the node's source
// name and set-up goes on.

#include <vector>

#include <maya/MObject.h>
#include <maya/MPxNode.h>

#include "nodes/ShadingNodeCatalogue.h"

namespace Galvor {

// Float2 and Float3 are the host's numeric pairs and triples (k2Float,
// k3Float), made with the one default in every component.
enum class ValueAttributeType { Float, Float2, Float3, Color, Point, Enum, String };

struct ValueEnumField {
  const char* name;
  short value;
};

struct ValueAttribute {
  MObject* handle;
  const char* name;
  const char* shortName;
  ValueAttributeType type;
  // One number (the enum's default value), or a colour's or point's three;
  // a colour or point whose defaults are not all zero gets them with
  // setDefault.
  float defaults[3];
  AttributeRole role;
  bool softRange = false;
  double softMin = 0, softMax = 0;
  std::vector<ValueEnumField> fields = {};
  // A string that names a file.
  bool usedAsFilename = false;
  // Kept for older files only: then not cached, not stored and hidden.
  bool legacy = false;
};

// The node's attribute-adding and affects functions, handed over by the
// node class (they are protected members of MPxNode).
using AddAttributeFunction = MStatus (*)(const MObject& attribute);
using AttributeAffectsFunction = MStatus (*)(const MObject& whenChanges, const MObject& isAffected);

// Creates every attribute of the table into its handle, adds them in order
// and declares that each one that is not an output affects output.
void addValueNodeAttributes(const std::vector<ValueAttribute>& attributes, const MObject& output,
                            AddAttributeFunction add, AttributeAffectsFunction affects, const char* source);

// The integer value of a node's setting; 0 when the plug is null or cannot
// be read.
int readIntegerSetting(const MObject& node, const MObject& attribute);

}  // namespace Galvor
