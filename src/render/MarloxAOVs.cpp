#include "render/MarloxAOVs.h"

#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MStatus.h>

#include "context/MarloxContext.h"
#include "shell/AttributeFlags.h"
#include "shell/MayaStatus.h"

namespace {

constexpr const char* kSource = "MarloxAOVs";

using OIIO::TypeDesc;
const TypeDesc kColor4(TypeDesc::FLOAT, TypeDesc::VEC4, TypeDesc::COLOR);
const TypeDesc kColor3(TypeDesc::FLOAT, TypeDesc::VEC3, TypeDesc::COLOR);
const TypeDesc kPoint3(TypeDesc::FLOAT, TypeDesc::VEC3, TypeDesc::POINT);
const TypeDesc kNormal3(TypeDesc::FLOAT, TypeDesc::VEC3, TypeDesc::NORMAL);
const TypeDesc kScalar(TypeDesc::FLOAT, TypeDesc::SCALAR, TypeDesc::NOXFORM);

const char* const kRGBA[4] = {"R", "G", "B", "A"};
const char* const kRGB[4] = {"R", "G", "B", nullptr};
const char* const kXYZ[4] = {"X", "Y", "Z", nullptr};
const char* const kUVW[4] = {"U", "V", "W", nullptr};
const char* const kZ[4] = {"Z", nullptr, nullptr, nullptr};

}  // namespace

MarloxAOV::MarloxAOV(int aovId, const char* aovName, const char* aovDisplayName, const char* aovAttribute,
                     const char* const (&aovChannels)[4], OIIO::TypeDesc aovPixelType)
    : id(aovId), attribute(aovAttribute), displayName(aovDisplayName), name(aovName), pixelType(aovPixelType) {
  for (int i = 0; i < 4; ++i) channels[i] = aovChannels[i];
}

MarloxAOV::~MarloxAOV() = default;

int MarloxAOV::channelCount() const {
  int n = 0;
  while (n < 4 && channels[n]) ++n;
  return n;
}

void MarloxAOV::read(MarloxContext& context, bool flip) {
  const int width = static_cast<int>(context.width());
  const int height = static_cast<int>(context.height());
  if (width <= 0 || height <= 0) {
    pixels.resize(0);
    frameWidth = frameHeight = 0;
    return;
  }
  const MarloxContext::Region region =
      context.usesRegion() ? context.region() : MarloxContext::Region::whole(context.width(), context.height());
  if (!MarloxContext::checkRegion(region, width, height)) return;
  pixels.resize(static_cast<std::size_t>(region.width()) * region.height());
  frameWidth = static_cast<int>(region.width());
  frameHeight = static_cast<int>(region.height());
  context.readFrameBuffer(pixels.pixels(), id, width, height, region, flip, true, true);
}

MarloxAOVs::MarloxAOVs() {
  aovs_.reserve(kCount);
  aovs_.emplace_back(0, "color", "Color", "aovColor", kRGBA, kColor4);
  aovs_.emplace_back(1, "opacity", "Opacity", "aovOpacity", kRGB, kColor3);
  aovs_.emplace_back(2, "world_coordinate", "World Coordinate", "aovWorldCoordinate", kXYZ, kPoint3);
  aovs_.emplace_back(3, "uv", "UV", "aovUV", kUVW, kPoint3);
  aovs_.emplace_back(4, "material_index", "Material Index", "aovMaterialIndex", kRGB, kColor3);
  aovs_.emplace_back(5, "geometric_normal", "Geometric Normal", "aovGeometricNormal", kXYZ, kNormal3);
  aovs_.emplace_back(6, "shading_normal", "Shading Normal", "aovShadingNormal", kXYZ, kNormal3);
  aovs_.emplace_back(7, "depth", "Depth", "aovDepth", kZ, kScalar);
  aovs_.emplace_back(8, "object_id", "Object ID", "aovObjectId", kRGB, kColor3);
  aovs_.emplace_back(9, "object_group_id", "Object Group ID", "aovObjectGroupId", kRGB, kColor3);
  aovs_.emplace_back(10, "shadow", "Shadow", "aovShadowCatcher", kRGB, kColor3);
  aovs_.emplace_back(11, "background", "Background", "aovBackground", kRGB, kColor3);
}

MarloxAOVs::~MarloxAOVs() = default;

void MarloxAOVs::registerAttributes() {
  MFnEnumAttribute displayed;
  MStatus status;
  MObject displayedAttribute = displayed.create("aovDisplayedInRenderView", "aovdiv", 0, &status);
  MARLOX_CHECK_MSTATUS(status, kSource);
  for (const MarloxAOV& aov : aovs_) {
    MARLOX_CHECK_MSTATUS(displayed.addField(aov.displayName, static_cast<short>(aov.id)), kSource);
    MFnNumericAttribute flag;
    MObject attribute = flag.create(aov.attribute, aov.attribute, MFnNumericData::kBoolean, 0, &status);
    if (!MARLOX_CHECK_MSTATUS(status, kSource)) continue;
    makeInputAttribute(flag);
    MARLOX_CHECK_MSTATUS(MPxNode::addAttribute(attribute), kSource);
  }
  makeInputAttribute(displayed);
  MARLOX_CHECK_MSTATUS(MPxNode::addAttribute(displayedAttribute), kSource);
}

void MarloxAOVs::readFromGlobals(const MFnDependencyNode& globals) {
  MStatus status;
  MPlug shown = globals.findPlug("aovDisplayedInRenderView", true, &status);
  if (status && !shown.isNull()) displayedAov_ = shown.asShort();
  for (MarloxAOV& aov : aovs_) {
    if (aov.id == kColor || aov.id == kOpacity || aov.id == displayedAov_) {
      aov.active = true;
      continue;
    }
    MPlug chosen = globals.findPlug(aov.attribute, true, &status);
    if (status && !chosen.isNull()) aov.active = chosen.asBool();
  }
}

void MarloxAOVs::enableInContext(MarloxContext& context) const {
  for (const MarloxAOV& aov : aovs_)
    if (aov.active) context.setAovEnabled(aov.id, true);
}

void MarloxAOVs::read(MarloxContext& context, bool flip) {
  for (MarloxAOV& aov : aovs_)
    if (aov.active) aov.read(context, flip);
}
