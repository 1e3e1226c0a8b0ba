/*
 * Turns the user's choice of render outputs into pixel buffers, a Render View picture and image
 * files. The choices are read first, then the region and frame size are set, then pixels are
 * allocated, because buffers are sized from the region and inactive outputs are passed over.
 * Reading, showing and writing one output each test for a buffer that fits the region and quietly
 * do nothing without one, so a skipped step shows up as missing pixels, not as an error. An
 * output's id doubles as its position in the table, which the lookup of the displayed output
 * relies on.
 */
#include "render/MarloxAOVs.h"

#include <maya/MCommonSystemUtils.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MRenderView.h>
#include <maya/MStatus.h>

#include "render/ImageFileOutput.h"
#include "render/RenderStamp.h"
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

// The constructor takes a reference to an array of exactly four names, so shorter sets are padded
// with nullptr at the end, where channelCount() stops.
const char* const kRGBA[4] = {"R", "G", "B", "A"};
const char* const kRGB[4] = {"R", "G", "B", nullptr};
const char* const kXYZ[4] = {"X", "Y", "Z", nullptr};
const char* const kUVW[4] = {"U", "V", "W", nullptr};
const char* const kZ[4] = {"Z", nullptr, nullptr, nullptr};

}  // namespace

// The Render View calls take the bounds as left, right, bottom, top, which is not the order of
// RenderRegion's own description; swapping the last two would turn the region upside down.
void startRenderViewRender(unsigned width, unsigned height, const RenderRegion* region, bool doNotClearBackground) {
  if (region)
    MRenderView::startRegionRender(width, height, region->left, region->right, region->bottom, region->top,
                                   doNotClearBackground, true);
  else
    MRenderView::startRender(width, height, doNotClearBackground, true);
}

MarloxAOV::MarloxAOV(int aovId, const char* aovName, const char* aovDisplayName, const char* aovAttribute,
                     const char* const (&aovChannels)[4], OIIO::TypeDesc aovPixelType)
    : id(aovId), attribute(aovAttribute), displayName(aovDisplayName), name(aovName), pixelType(aovPixelType) {
  // Copies the pointers, not the text, so the names must outlive the output; the string literals
  // used here do.
  for (int i = 0; i < 4; ++i) channels[i] = aovChannels[i];
}

// Defined here because the header only forward-declares RenderStamp, and destroying the unique_ptr
// needs the complete type.
MarloxAOV::~MarloxAOV() = default;

// Written by hand because the unique_ptr member rules out a generated copy. A new data member must
// be added here and in operator= or copies will silently lack it.
MarloxAOV::MarloxAOV(const MarloxAOV& other)
    : id(other.id),
      attribute(other.attribute),
      displayName(other.displayName),
      name(other.name),
      pixelType(other.pixelType),
      active(other.active),
      pixels(other.pixels),
      region(other.region),
      frameWidth(other.frameWidth),
      frameHeight(other.frameHeight) {
  for (int i = 0; i < 4; ++i) channels[i] = other.channels[i];
}

MarloxAOV& MarloxAOV::operator=(const MarloxAOV& other) {
  // Without this test, assigning an output to itself would lose its stamp text and stamp, which
  // the lines below clear.
  if (this == &other) return *this;
  id = other.id;
  attribute = other.attribute;
  displayName = other.displayName;
  name = other.name;
  stampText = MString();
  for (int i = 0; i < 4; ++i) channels[i] = other.channels[i];
  pixelType = other.pixelType;
  active = other.active;
  pixels = other.pixels;
  region = other.region;
  frameWidth = other.frameWidth;
  frameHeight = other.frameHeight;
  stamp.reset();
  return *this;
}

int MarloxAOV::channelCount() const {
  // The limit of four matters for kRGBA, which has no null to stop at; kRGB gives 3 and kZ gives
  // 1.
  int n = 0;
  while (n < 4 && channels[n]) ++n;
  return n;
}

// The bounds are inclusive: left 5 and right 5 is one pixel wide, left 5 and right 4 is empty.
bool MarloxAOV::regionEmpty() const { return region.right < region.left || region.top < region.bottom; }

// Compares pixel counts, so a region of another size set after allocation makes this false until
// allocatePixels() runs again. Another region with the same count still passes.
bool MarloxAOV::allocated() const {
  return !regionEmpty() && pixels.pixels() &&
         pixels.pixelCount() == static_cast<std::size_t>(region.width()) * region.height();
}

void MarloxAOV::readFrameBuffer(MarloxContext& context, bool flip) {
  if (!active || !allocated()) return;
  context.readFrameBuffer(pixels.pixels(), id, frameWidth, frameHeight, region, flip, true, true);
  // The stamp is drawn with the frame's width and height, so the buffer must hold the whole frame.
  // For a 640 x 480 frame that means left 0, bottom 0, right 639 and top 479; a partial region
  // would not have the rows and columns that the stamp is told of.
  const bool wholeFrame = region.left == 0 && region.bottom == 0 && static_cast<int>(region.width()) == frameWidth &&
                          static_cast<int>(region.height()) == frameHeight;
  if (wholeFrame && stampText.length() > 0 && stamp)
    stamp->draw(context, pixels.pixels(), frameWidth, frameHeight, flip, stampText);
}

void MarloxAOV::sendToRenderView() {
  if (!allocated()) return;
  // The cast relies on the buffer holding four floats per pixel, in the red, green, blue, alpha
  // order of RV_PIXEL.
  MRenderView::updatePixels(region.left, region.right, region.bottom, region.top,
                            reinterpret_cast<RV_PIXEL*>(pixels.pixels()), true);
  // The refresh bounds are inclusive, hence the minus 1. A frame size of 0 would become a huge
  // unsigned bound, so it is kept out.
  if (frameWidth > 0 && frameHeight > 0)
    MRenderView::refresh(0, static_cast<unsigned int>(frameWidth - 1), 0, static_cast<unsigned int>(frameHeight - 1));
}

MString MarloxAOV::outputPath(const MString& path) const {
  const std::string p = path.str();
  const std::size_t slash = p.rfind('/');
  const std::string folder = (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + name.str() + "/";
  const std::string file = slash == std::string::npos ? p : p.substr(slash + 1);
  MCommonSystemUtils::makeDirectory(folder.c_str());
  return (folder + file).c_str();
}

// Skipping an output counts as success, so writeImages() can combine the results of the whole
// table. When the colour is written twice, the second write stands left of the && and therefore
// runs even if the first one failed.
bool MarloxAOV::writeImage(const MString& path, bool single, int formatCode) const {
  if (!active || !allocated()) return true;
  const MString target = single ? path : outputPath(path);
  const int width = static_cast<int>(region.width());
  const int height = static_cast<int>(region.height());
  bool ok = writeImageFile(target, width, height, pixels.pixels(), formatCode);
  // Layered formats also get the colour at the frame's own path.
  if (id == MarloxAOVs::kColor && !single && formatCode == 36)
    ok = writeImageFile(path, width, height, pixels.pixels(), formatCode) && ok;
  return ok;
}

MarloxAOVs::MarloxAOVs() {
  // Growing the vector would copy the outputs already in it, as MarloxAOV has no move constructor.
  aovs_.reserve(kCount);
  // Each id must equal the entry's position: renderViewAOV() uses the displayed id as an index,
  // and readFromGlobals() checks it against the table size.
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
  // The enum is created first, gets one field per output in the loop and is added to the node
  // after it, when the fields are complete. Its default, 0, is the colour.
  MObject displayedAttribute = displayed.create("aovDisplayedInRenderView", "aovdiv", 0, &status);
  MARLOX_CHECK_MSTATUS(status, kSource);
  for (const MarloxAOV& aov : aovs_) {
    MARLOX_CHECK_MSTATUS(displayed.addField(aov.displayName, static_cast<short>(aov.id)), kSource);
    MFnNumericAttribute flag;
    // One string serves as both the long and the short attribute name, so it must be unique on the
    // node in both roles.
    MObject attribute = flag.create(aov.attribute, aov.attribute, MFnNumericData::kBoolean, 0, &status);
    // A flag that cannot be created costs only that flag; the output already has its enum field
    // and the loop goes on.
    if (!MARLOX_CHECK_MSTATUS(status, kSource)) continue;
    makeInputAttribute(flag);
    MARLOX_CHECK_MSTATUS(MPxNode::addAttribute(attribute), kSource);
  }
  makeInputAttribute(displayed);
  MARLOX_CHECK_MSTATUS(MPxNode::addAttribute(displayedAttribute), kSource);
}

void MarloxAOVs::readFromGlobals(const MFnDependencyNode& globals) {
  MStatus status;
  // The displayed output is settled before the loop because the loop forces it active. A plug that
  // is not found leaves the previous value, here and for the flags below.
  MPlug shown = globals.findPlug("aovDisplayedInRenderView", true, &status);
  if (status && !shown.isNull()) displayedAov_ = shown.asShort();
  // A value that names no output shows the colour.
  if (displayedAov_ < 0 || displayedAov_ >= static_cast<short>(aovs_.size())) displayedAov_ = kColor;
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

// Changes no pixels: call it before allocatePixels(), and allocate again when the size changes.
// The table's own copy of the region serves the multi-layer file.
void MarloxAOVs::setRegion(const RenderRegion& region, int frameWidth, int frameHeight) {
  region_ = region;
  for (MarloxAOV& aov : aovs_) {
    aov.region = region;
    aov.frameWidth = frameWidth;
    aov.frameHeight = frameHeight;
  }
}

// The text alone draws nothing; readFrameBuffer() also needs the stamp object that
// allocatePixels() makes.
void MarloxAOVs::setRenderStampText(const MString& text) {
  for (MarloxAOV& aov : aovs_) aov.stampText = text;
}

void MarloxAOVs::allocatePixels() {
  for (MarloxAOV& aov : aovs_) {
    // An inactive output keeps any buffer it had from before; the active tests in
    // readFrameBuffer() and writeImage() keep those old pixels out of use.
    if (!aov.active || aov.regionEmpty()) continue;
    aov.pixels.resize(static_cast<std::size_t>(aov.region.width()) * aov.region.height());
    aov.stamp = std::make_unique<RenderStamp>();
  }
}

void MarloxAOVs::readFrameBuffers(MarloxContext& context, bool flip) {
  for (MarloxAOV& aov : aovs_) aov.readFrameBuffer(context, flip);
}

// The reference points into the table, so it must not outlive it.
MarloxAOV& MarloxAOVs::renderViewAOV() {
  const short shown = displayedAov_ >= 0 && displayedAov_ < static_cast<short>(aovs_.size()) ? displayedAov_ : kColor;
  return aovs_[static_cast<std::size_t>(shown)];
}

bool MarloxAOVs::writeImages(const MString& path, int formatCode) const {
  int activeCount = 0;
  for (const MarloxAOV& aov : aovs_)
    if (aov.active) ++activeCount;
  // The multi-layer file takes its size from the table's region, and an empty region writes
  // nothing and counts as success.
  if (imageFormatExtension(formatCode) == "exr") {
    const bool empty = region_.right < region_.left || region_.top < region_.bottom;
    if (empty) return true;
    return writeMultiLayerExr(path, static_cast<int>(region_.width()), static_cast<int>(region_.height()), formatCode,
                              *this);
  }
  bool ok = true;
  // The write stands left of the &&, so one failure does not stop the remaining outputs. With
  // colour, opacity and depth active, img/scene.0001.png gives img/color/scene.0001.png,
  // img/opacity/scene.0001.png and img/depth/scene.0001.png.
  for (const MarloxAOV& aov : aovs_) ok = aov.writeImage(path, activeCount == 1, formatCode) && ok;
  return ok;
}
