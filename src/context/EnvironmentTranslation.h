#pragma once
// The translation of environments into the renderer's environment light:
// the plug-in's IBL locator (its image, or white without one), the host's
// ambient light and the environment-light locator (one uniform colour each),
// a V-Ray dome light; and of the sky locator (the computed sky image turned
// to its sun) or a V-Ray sun (a directional light).
//
// A uniform colour is a 1 x 1 image of four 32-bit floats, and the light is
// marked as a constant-colour environment (its object then shows a black
// background). Environment lights get the world matrix times the unit
// scale diag(0.01, 0.01, 0.01, 1); the sky is turned about Y and takes the
// world matrix as it is.
//
// With update false the environment light is made anew; with update true
// the given one is reused. Renderer statuses are reported; failing
// creations throw.

#include <maya/MColor.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>

#include "context/Scope.h"
#include "lights/SkyBuilder.h"
#include "wrapper/Context.h"
#include "wrapper/Image.h"
#include "wrapper/Light.h"

// The environment of the node: an IBL locator ("QELIBL", with the image the
// caller loaded from its "filePath", or white), an "ambientLight", an
// environment-light locator ("QELEnvLight"), a V-Ray dome. False for any
// other node.
bool translateEnvironment(mxo::EnvironmentLight& light, const mxo::Image& image, const mxo::Context& context,
                          Galvor::Scope& scope, const MObject& node, const MMatrix& world, bool update);
// The IBL's image at its "intensity" (1 when it has none).
bool translateIBLImage(mxo::EnvironmentLight& light, const mxo::Image& image, const mxo::Context& context,
                       const MObject& node, const MMatrix& world, bool update);
// White at the IBL's "intensity".
bool translateIBLWhite(mxo::EnvironmentLight& light, const mxo::Context& context, const MObject& node,
                       const MMatrix& world, bool update);
// The ambient light's colour at its "intensity".
bool translateAmbientLight(mxo::EnvironmentLight& light, const mxo::Context& context, const MObject& node,
                           const MMatrix& world, bool update);
// A uniform colour, marked as such. True.
bool setEnvironmentLightColor(mxo::EnvironmentLight& light, const mxo::Context& context, float intensity,
                              const MColor& colour, const MMatrix& world, bool update);
// The image (kept when it is empty); the constant-colour mark is left as it is. True.
bool setEnvironmentLightImage(mxo::EnvironmentLight& light, const mxo::Context& context, const mxo::Image& image,
                              float intensity, const MMatrix& world, bool update);

// The sky of a sky locator ("QELSky"): the image is built again when the
// builder reports a change (or is missing), and turned about Y by minus
// the sky rotation. A "VRayGeoSun" gives its directional sun light instead.
// False for any other node, or a V-Ray sun that cannot be read.
bool translateSky(mxo::EnvironmentLight& skyLight, mxo::DirectionalLight& sunLight, mxo::Image& skyImage,
                  SkyBuilder& builder, const mxo::Context& context, const MObject& node, const MMatrix& world,
                  bool update);
