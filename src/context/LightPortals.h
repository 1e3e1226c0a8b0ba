#pragma once
// Light portals: the meshes below an environment light's or a sky's
// transform (under one of its child transforms, at any depth; shapes
// directly below the light's own transform are not portals) guide the
// sampling of that light. Each portal mesh is marked as a portal of the
// environment or the sky, loses "castsShadows" in the host while it is one
// (the light object keeps the old value and writes it back at its next
// refresh or when it goes), is refreshed at once and, when it is in the
// scene, has its shapes attached as portals of the light.

#include <maya/MObject.h>

class MarloxNode;

// light: a MarloxEnvLight (forEnvironment) or a MarloxSky.
void collectPortals(const MObject& transform, MarloxNode* light, bool forEnvironment);
