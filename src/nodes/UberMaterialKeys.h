#pragma once
// The parameter keys of the material-support library's uber material, as
// the standard and shadow-catcher materials set them. Mode keys take an
// unsigned value (qelxMaterialSetParameterU); the others a value: four
// floats or a value node. 0x11A is not used.

namespace Galvor {
namespace UberKey {

enum : unsigned {
  kDiffuseColor = 0x100,
  kDiffuseWeight = 0x101,
  kDiffuseRoughness = 0x102,
  kReflectionColor = 0x103,
  kReflectionWeight = 0x104,
  kReflectionRoughness = 0x105,
  kReflectionAnisotropy = 0x106,
  kReflectionAnisotropyRotation = 0x107,
  kReflectionMode = 0x108,            // 1 dielectric (IOR), 2 metalness
  kReflectionMetalnessOrIor = 0x109,
  kRefractionColor = 0x10A,
  kRefractionWeight = 0x10B,
  kRefractionRoughness = 0x10C,
  kRefractionIor = 0x10D,
  kRefractionLinkMode = 0x10E,        // 1 its own IOR, 2 linked to the reflection's
  kRefractionThinSurface = 0x10F,     // 0 or 1
  kCoatColor = 0x110,
  kCoatWeight = 0x111,
  kCoatRoughness = 0x112,
  kCoatMode = 0x113,                  // 1 dielectric (IOR), 2 metalness
  kCoatMetalnessOrIor = 0x114,
  kEmissionColor = 0x115,
  kEmissionWeight = 0x116,
  kEmissionSides = 0x117,             // 1 front only, 2 both sides
  kTransparency = 0x118,
  kNormalMap = 0x119,
  kDisplacement = 0x11B,
  kSubsurfaceTransmission = 0x11C,
  kSubsurfaceScatter = 0x11D,
  kSubsurfaceDensity = 0x11E,
  kSubsurfaceDensityToo = 0x11F,      // the same density again
  kSubsurfaceDirection = 0x120,
  kSubsurfaceWeight = 0x121,
  kSubsurfaceColor = 0x122,
  kSubsurfaceMultipleScattering = 0x123,  // 0 or 1
};

// Mode values.
enum : unsigned {
  kModeDielectric = 1,
  kModeMetal = 2,
  kLinkOwnIor = 1,
  kLinkToReflection = 2,
  kFrontSideOnly = 1,
  kBothSides = 2,
};

}  // namespace UberKey
}  // namespace Galvor
