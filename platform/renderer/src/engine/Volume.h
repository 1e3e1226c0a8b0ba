#pragma once
// Homogeneous participating media: what a VOLUME node puts inside the
// closed mesh of the shapes that carry it as their volume material.
//
// A medium has a scattering and an absorption coefficient per colour
// channel ("sigmas", "sigmaa", per unit of scene length, times the node's
// "density"), an emitted radiance per unit length ("emission"), the
// Henyey-Greenstein asymmetry g ("g", clamped to (-0.99, 0.99)) and the
// choice between multiple scattering and single scattering
// ("multiscatter" 0: a path scatters once inside; after that the medium
// only attenuates it).
//
// Inputs driven by value nodes are evaluated once, at the surface point
// where the path enters the medium: the medium stays homogeneous along the
// walk.
//
// Distances are sampled by the spectral free-flight method: a channel is
// picked uniformly and its exponential distribution sampled; the density is
// the average of the channels' densities, which keeps the estimator
// unbiased for chromatic media (Pharr, Jakob and Humphreys, "Physically
// Based Rendering", 3rd edition, section 15.2, homogeneous media).

#include "engine/KMath.h"

namespace kelvane {

struct Medium {
  Vec3 sigmaS;
  Vec3 sigmaA;
  Vec3 emission;
  float g = 0;
  bool multiscatter = true;

  Vec3 sigmaT() const { return sigmaS + sigmaA; }
  // exp(-sigmaT d) per channel.
  Vec3 transmittance(float distance) const;
};

struct MediumSample {
  bool scattered = false;  // an event inside before the surface
  float t = 0;             // the event's distance (the surface's when none)
  Vec3 weight;             // transmittance over the density of the outcome
};

// Samples the next event along a ray whose surface hit is tSurface away
// (infinity when none). With nothing to collide with, no event and
// weight 1; with absorb-only set, no event and the transmittance to the
// surface.
MediumSample sampleMedium(const Medium& m, float tSurface, float u, float uChannel, bool attenuateOnly);

// The Henyey-Greenstein phase function (Henyey and Greenstein 1941,
// "Diffuse radiation in the galaxy") for the cosine between the direction
// the light travels on and the direction it came from reversed: its value,
// which is also its density.
float henyeyGreenstein(float cosTheta, float g);
// A direction scattered from wo (pointing back along the incoming ray), by
// the phase function's inversion; pdf is its density.
Vec3 sampleHenyeyGreenstein(const Vec3& wo, float g, float u1, float u2, float& pdf);

}  // namespace kelvane
