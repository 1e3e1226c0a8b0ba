#pragma once
// The translation of a light into renderer objects: the host's point,
// spot and directional lights become renderer lights, an area light an
// emissive quad with its two emissive materials; V-Ray light shapes and the
// plug-in's IES light go to the V-Ray light bridges.
//
// Units: lights and area quads get the world matrix times the unit scale
// diag(0.01, 0.01, 0.01, 1), the renderer's metres. The light colour is
// the host's colour x intensity x 2.5; a spot light's power is scaled by
// one UI unit's worth of 0.01 (MDistance::uiToInternal), a point light's by
// its square.
//
// With update false the renderer objects are made anew; with update true
// the ones in the record are reused and only their settings are set again.
// Renderer statuses are reported (checkStatus); failing creations throw.

#include <maya/MMatrix.h>
#include <maya/MObject.h>

#include "context/MarloxLight.h"
#include "wrapper/Context.h"
#include "wrapper/MaterialSystem.h"
#include "wrapper/Shape.h"

// A host light. False when nothing was translated: an area light to update
// that has no shape yet, an ambient or volume light, any other node.
bool translateLight(TranslatedLight& light, const mxo::MaterialSystem& materialSystem, const mxo::Context& context,
                    const MObject& node, const MMatrix& world, bool update);

// A V-Ray light shape (rectangle, sphere, IES) or the plug-in's IES light,
// by the records the V-Ray light support reads (world is not used: the
// records carry their own transforms). False when a bridge reports
// failure; true for any other node.
bool translateVRayLight(TranslatedLight& light, const mxo::MaterialSystem& materialSystem,
                        const mxo::Context& context, const MObject& node, const MMatrix& world, bool update);

// The unit scale diag(s, s, s, 1) applied after the matrix (row vectors).
MMatrix unitScaled(const MMatrix& world, double s = 0.01);

// The quad that area and rectangle lights stand in the scene as: -1 to 1
// in x and y in the plane z = 0, facing -Z, two triangles (0, 2, 1) and
// (0, 3, 2), texture coordinates from 0 to 1 (throws as the context's mesh
// creation does).
mxo::Shape createUnitQuad(const mxo::Context& context);
