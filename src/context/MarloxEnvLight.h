#pragma once
// The translated object of an environment: the plug-in's IBL and
// environment-light locators, the host's ambient light and a V-Ray dome
// light. While translated it is the context's current environment light,
// and the meshes below its transform are its light portals. A black
// background override stands in when the node's "display" is off or the
// environment is one uniform colour.
//
// What a refresh does so far: it gives the portal meshes back their
// "castsShadows", takes the environment out of the scene, stops being the
// current environment light, and keeps its callbacks and state hash. The
// translation, the portals and the background override come with the
// environment translators.

#include <maya/MDagPath.h>

#include "context/MarloxObject.h"
#include "wrapper/Image.h"
#include "wrapper/Light.h"

class MarloxEnvLight : public MarloxNode {
 public:
  MarloxEnvLight(MarloxContext* context, const MDagPath& path);
  ~MarloxEnvLight() override;

  // Empty handles; the context forgets it as its current environment light.
  void clear() override;
  void refresh() override;
  // The background override goes with the environment.
  void detachFromScene() override;
  void attachToScene() override;
  bool isLightSource() const override { return true; }

  const mxo::EnvironmentLight& getEnvironmentLight() const { return environmentLight; }

 private:
  mxo::EnvironmentLight environmentLight;
  mxo::EnvironmentLight backgroundOverride;
  mxo::Image image;
};
