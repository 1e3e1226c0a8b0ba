#pragma once
// Which translated object a DAG node becomes: the one table of the render
// context's object factory. The rows are tried in order; the first that
// matches decides.
//
//   kind         matches
//   mesh         a mesh, NURBS surface or subdivision surface
//   environment  an "ambientLight" among the lights of the next row
//   light        an IES locator ("QELIES"), a host light, a V-Ray light shape
//   environment  an IBL or environment-light locator ("QELIBL",
//                "QELEnvLight"), an "ambientLight", a V-Ray dome light
//   sky          a sky locator ("QELSky"), a V-Ray sun
//
// Anything else (and anything that is no DAG node) becomes nothing.

#include <cstddef>

#include <maya/MObject.h>

enum class DagObjectKind { None, Mesh, Light, EnvLight, Sky };

struct DagNodeKindRow {
  const char* description;
  bool (*matches)(const MObject& node);
  DagObjectKind kind;
};

// The rows in the order they are tried.
const DagNodeKindRow* dagNodeKindRows(std::size_t* count);

// The kind of the first row that matches the node.
DagObjectKind classifyDagNode(const MObject& node);
