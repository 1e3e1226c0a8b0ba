#pragma once
// The translated object of a host light (point, spot, directional, area,
// IES) or a V-Ray light shape. The renderer objects are made by the light
// translators; the object owns them, decides when they are in the scene and
// keeps them up to date. An area light stands in the scene as an emissive
// shape instead of a light.
//
// A refresh takes the light out of the scene, resets the record and
// translates the node again (LightTranslation.h); the light goes back into
// the scene when its path is visible. A light that cannot be translated
// (a V-Ray light of a unit the renderer does not know, say) is reported
// and stays out; the rest of the scene goes on.

#include <maya/MDagPath.h>

#include "context/MarloxObject.h"
#include "wrapper/Image.h"
#include "wrapper/Light.h"
#include "wrapper/Shader.h"
#include "wrapper/Shape.h"

// The renderer objects of one translated light.
struct TranslatedLight {
  TranslatedLight() = default;
  // Releases the handles in reverse order.
  ~TranslatedLight();
  TranslatedLight(const TranslatedLight&) = default;
  TranslatedLight& operator=(const TranslatedLight&) = default;

  mxo::Image image;
  mxo::Light light;
  mxo::Shape shape;
  mxo::Shader emissiveShader;
  mxo::Shader emissiveNode;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float scaleZ = 1.0f;
  bool isAreaShape = false;
};

class MarloxLight : public MarloxNode {
 public:
  MarloxLight(MarloxContext* context, const MDagPath& path);
  ~MarloxLight() override;

  // A fresh light, emissive materials and scale, and no callbacks.
  void clear() override;
  void refresh() override;
  void detachFromScene() override;
  void attachToScene() override;
  bool isLightSource() const override { return true; }

  TranslatedLight& lightData() { return data; }
  const TranslatedLight& lightData() const { return data; }

  // The material swatches' light: a directional light of power 2.5 per
  // channel, turned by a fixed rotation.
  void setupSwatchLight();

 private:
  void resetRecord();

  TranslatedLight data;
};
