#pragma once
// Everything that turns a sky node into a picture: the attribute snapshot,
// the sun's position (from the attributes or from date, time and place) and
// the latitude-longitude sky image computed with the sun at azimuth 0.
//
// Conventions: Y is up; the sun direction for azimuth A and altitude h is
// (sin A cos h, sin h, cos A cos h); the node's azimuth becomes the sun
// azimuth by subtracting 180 degrees, so south is +Z, west +X, north -Z and
// east -X.

#include <cstdint>
#include <vector>

#include <maya/MColor.h>
#include <maya/MFloatVector.h>
#include <maya/MImage.h>
#include <maya/MObject.h>

#include "lights/SkyAttributes.h"
#include "wrapper/Context.h"
#include "wrapper/Image.h"

// What one computation of the sky image starts from.
struct SkyParameters {
  double filterColor[3] = {0.0, 0.0, 0.0};
  double saturation = 1.0;
  double groundColor[3] = {0.0, 0.0, 0.0};
  MFloatVector sunDirection;  // (0, sin h, cos h): the azimuth left out
  double sunSize = 0.0;
  double groundAlbedo[3] = {0.0, 0.0, 0.0};
  float turbidity = 1.0f;  // of the model, 1 to 10
  float elevation = 0.0f;  // the sun's altitude, radians

  // Fills width x height pixels of three floats (row 0 at the zenith).
  void evaluate(unsigned width, unsigned height, float* pixels) const;
};

class SkyBuilder {
 public:
  struct SunAngles {
    float azimuth;   // degrees, eastward from north
    float altitude;  // degrees, with refraction
  };

  SkyBuilder(const MObject& skyNode, unsigned width, unsigned height);
  virtual ~SkyBuilder();

  SkyBuilder(const SkyBuilder&) = delete;
  SkyBuilder& operator=(const SkyBuilder&) = delete;

  // Re-reads the node and recomputes the sun; true when the sky image
  // depends on something that changed. Call it before anything else.
  bool refresh();
  // Sets the sun's azimuth, altitude and direction from the attributes (or
  // the solar position). An angle that is not finite keeps the last finite
  // one (the node's defaults, azimuth 0 and altitude 45, before any), an
  // azimuth beyond a full turn either way is reduced to its remainder, and
  // the altitude is clamped to -88 to 90 degrees, so no NaN reaches the sky
  // image, its rotation or the sun direction.
  void computeSunDirection();
  // The sun's azimuth and altitude for the node's date, time and place.
  // Inputs the algorithm would reject (minutes or seconds of 60, a year
  // outside -2000 to 6000, 24 o'clock with minutes or seconds) are brought
  // into its range first.
  SunAngles computeSunPosition() const;

  float getIntensity() const { return attributes_.intensity; }
  // pi/2 - sunAzimuth: the sky's environment light turns about Y by minus this.
  float getSkyRotation() const;
  // Towards the sun, azimuth included.
  MFloatVector getSunDirection() const;

  float sunAzimuth() const { return sunAzimuth_; }    // radians
  float sunAltitude() const { return sunAltitude_; }  // radians
  // Towards the sun with the azimuth left out (x is 0).
  const MFloatVector& sunDirectionWithoutAzimuth() const { return sunDirection_; }
  const SkyAttributes& attributes() const { return attributes_; }

  unsigned width() const { return width_; }
  unsigned height() const { return height_; }

  // Fills the pixel buffer (three floats a pixel, row-major) from the
  // current attributes and sun; the buffer is allocated on the first call.
  void computePixels();
  const float* pixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }

  // The sky as a renderer image of three 32-bit floats; empty when the
  // renderer fails to create it.
  void buildImage(const mxo::Context& context, mxo::Image& image);
  // The swatch: blue, green, red, alpha bytes a pixel, scaled by the
  // intensity and shifted by the sun's azimuth.
  void buildSwatchBytes(std::vector<unsigned char>& bytes);
  // The swatch handed to the host as an 8-bit image of the builder's size.
  void buildSwatchImage(MImage& image);

 private:
  SkyAttributes attributes_;
  // The last finite angles used, degrees; the node's defaults at first.
  float lastAzimuthDeg_ = 0.0f;
  float lastAltitudeDeg_ = 45.0f;
  float sunAzimuth_ = 0.0f;
  float sunAltitude_ = 0.0f;
  MFloatVector sunDirection_{0.0f, 0.0f, 1.0f};
  unsigned width_;
  unsigned height_;
  std::vector<float> pixels_;
};
