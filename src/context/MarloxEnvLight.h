#pragma once
// The translated object of an environment: the plug-in's IBL and
// environment-light locators, the host's ambient light and a V-Ray dome
// light. While translated it is the context's current environment light,
// and the meshes below its transform are its light portals (LightPortals.h).
// A black background override stands in when the node's "display" is off or
// the environment is one uniform colour.
//
// A refresh gives the previous portals their "castsShadows" back, takes the
// environment out of the scene and stops being the current environment
// light; then, for a visible path, it loads the node's "filePath" image,
// translates the node (EnvironmentTranslation.h) and, when that gave an
// environment, gathers the portals, becomes the current environment light
// and goes into the scene.

#include <maya/MDagPath.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>

#include "context/MarloxObject.h"
#include "wrapper/Context.h"
#include "wrapper/Image.h"
#include "wrapper/Light.h"

class MarloxEnvLight : public MarloxNode {
 public:
  MarloxEnvLight(MarloxContext* context, const MDagPath& path);
  ~MarloxEnvLight() override;

  // Empty handles; the context forgets it as its current environment light
  // (when it is that one).
  void clear() override;
  void refresh() override;
  // The background override goes with the environment.
  void detachFromScene() override;
  void attachToScene() override;
  bool isLightSource() const override { return true; }

  const mxo::EnvironmentLight& getEnvironmentLight() const { return environmentLight; }
  const mxo::EnvironmentLight& getBackgroundOverride() const { return backgroundOverride; }
  const mxo::Image& getImage() const { return image; }

 private:
  mxo::EnvironmentLight environmentLight;
  mxo::EnvironmentLight backgroundOverride;
  mxo::Image image;
};

// The environment of an environment-light locator ("QELEnvLight"): its
// "color" (black by default) at its "intensity" (1), or at 0 when its
// "display" is off, as a uniform colour (setEnvironmentLightColor).
bool setEnvironmentFromEnvLightNode(mxo::EnvironmentLight& light, const mxo::Context& context, const MObject& node,
                                    const MMatrix& world, bool update);
