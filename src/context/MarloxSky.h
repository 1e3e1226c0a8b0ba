#pragma once
// The translated object of the plug-in's sky locator or a V-Ray sun: a sky
// environment computed by its sky builder and a sun. While translated it is
// the context's current sky, and the meshes below its transform are its
// light portals.
//
// What a refresh does so far: it gives the portal meshes back their
// "castsShadows", stops being the current sky, and keeps its callbacks and
// state hash. The sky translation comes with the environment translators;
// until it succeeds the sky stays out of the scene.

#include <memory>

#include <maya/MDagPath.h>

#include "context/MarloxObject.h"
#include "lights/SkyBuilder.h"
#include "wrapper/Image.h"
#include "wrapper/Light.h"

class MarloxSky : public MarloxNode {
 public:
  // The sky builder reads the node, with an image of 1024 x 1024.
  MarloxSky(MarloxContext* context, const MDagPath& path);
  ~MarloxSky() override;

  void clear() override;
  void refresh() override;
  void detachFromScene() override;
  void attachToScene() override;
  bool isLightSource() const override { return true; }

  SkyBuilder& builder() { return *skyBuilder; }

 private:
  mxo::EnvironmentLight skyLight;
  mxo::DirectionalLight sunLight;
  mxo::Image skyImage;
  std::unique_ptr<SkyBuilder> skyBuilder;
  bool translated = false;
};
