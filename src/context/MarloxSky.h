#pragma once
// The translated object of the plug-in's sky locator or a V-Ray sun: a sky
// environment computed by its sky builder, and for a V-Ray sun a
// directional sun light. While translated it is the context's current sky,
// and the meshes below its transform are its light portals.
//
// A refresh gives the previous portals their "castsShadows" back and stops
// being the current sky; it then translates the node again, reusing its
// renderer objects after the first success (EnvironmentTranslation.h). On
// success it gathers the portals, becomes the current sky and is in the
// scene while its path is visible.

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

  // Empty handles, made anew by the next refresh; the context forgets it as
  // its current sky (when it is that one).
  void clear() override;
  void refresh() override;
  void detachFromScene() override;
  void attachToScene() override;
  bool isLightSource() const override { return true; }

  SkyBuilder& builder() { return *skyBuilder; }
  const mxo::EnvironmentLight& getSkyLight() const { return skyLight; }
  const mxo::DirectionalLight& getSunLight() const { return sunLight; }
  const mxo::Image& getSkyImage() const { return skyImage; }
  bool isTranslated() const { return translated; }

 private:
  mxo::EnvironmentLight skyLight;
  mxo::DirectionalLight sunLight;
  mxo::Image skyImage;
  std::unique_ptr<SkyBuilder> skyBuilder;
  bool translated = false;
};
