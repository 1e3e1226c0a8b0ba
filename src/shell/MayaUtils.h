#pragma once
// Lookups in the host's scene that the node types, the render context and
// the translators share: shading assignments of shapes, the shaders of a
// shading engine, nodes by name, the renderable cameras, the node UUID keys
// of every per-node map, and tests of a node's kind. Main thread only.

#include <string>

#include <maya/MDagPath.h>
#include <maya/MDagPathArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MObjectArray.h>
#include <maya/MString.h>

class MFnMesh;

// The shading engines of one instance of a shape (never empty): the engines
// fed by the instance's "instObjGroups" element (the given instance, or
// element 0 when there is no such element) when the whole object is
// assigned, else those of its per-face object groups that hold components,
// else "initialShadingGroup".
MObjectArray getShadingEngines(const MFnDependencyNode& shape, unsigned int instanceNumber);

// One shading-group index per polygon of the mesh, from the object groups of
// its first instance; returns the number of groups (at least 1). Group i is
// the i-th engine of getShadingEngines for instance 0.
int getFaceMaterialIndices(const MFnMesh& mesh, MIntArray& faceGroups);

// The node connected to the shading engine's "surfaceShader",
// "volumeShader" or "displacementShader" plug; null when none is.
MObject getSurfaceShader(const MObject& shadingEngine);
MObject getVolumeShader(const MObject& shadingEngine);
MObject getDisplacementShader(const MObject& shadingEngine);

// The node of that name; null when no node has it.
MObject getNodeByName(const MString& name);

// Every camera whose "renderable" attribute is on, in depth-first DAG order.
MDagPathArray getRenderableCameras();

// The node's UUID text; empty when the object is no node.
std::string getNodeUUID(const MObject& node);
// The UUID of the path's node, followed by ":" and the instance number when
// the node is instanced ("%s:%u").
std::string getDagPathUUID(const MDagPath& path);

// Meshes, NURBS surfaces and subdivision surfaces.
bool isGeometry(const MObject& node);
// Host lights.
bool isLight(const MObject& node);
