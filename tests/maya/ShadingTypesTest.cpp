// The built-in shading node types (attributes, defaults, type ids, kinds,
// dirt flowing downstream, the file's computed name), array elements by
// logical index, and Viewport 2.0's texture manager: image files decoded
// into rasters with padded rows, and texture nodes rendered texel by texel.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <maya/MFn.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MNodeMessage.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>
#include <maya/MTextureManager.h>
#include <maya/MViewport2Renderer.h>
#include <mayahost/Testing.h>
#include <mayahost/Viewport.h>

#include "HostFixture.h"

using namespace MHWRender;

namespace {

// Looks the name up through a selection list. The statuses are not examined, so a name that
// matches nothing comes back as a null MObject and shows up in the caller's checks.
MObject nodeNamed(const char* name) {
  MSelectionList l;
  l.add(name);
  MObject o;
  l.getDependNode(0, o);
  return o;
}

// Same lookup for "node.attr". Naming a multi attribute without an index gives the array plug,
// from which elements can be taken.
MPlug plugNamed(const char* name) {
  MSelectionList l;
  l.add(name);
  MPlug p;
  l.getPlug(0, p);
  return p;
}

// A texture's top level: description and a copy of its bytes.
struct Raster {
  MTextureDescription desc;
  // Distance in bytes between row starts. It can exceed the width times the pixel size, so rows
  // must be stepped by it.
  int rowPitch = 0;
  // Includes the padding at the row ends, and stays empty when the texture hands out no raw data.
  std::vector<unsigned char> bytes;
};

// Reads the texture without releasing it; that remains the caller's duty. The result is an
// independent copy and can outlive the texture.
Raster rasterOf(MTexture* texture) {
  Raster r;
  texture->textureDescription(r.desc);
  int slice = 0;
  void* data = texture->rawData(r.rowPitch, slice);
  if (data) {
    const auto* p = static_cast<const unsigned char*>(data);
    // The pitch is widened before the multiplication so the product is formed in size_t. Three
    // RGBA texels padded to 16 bytes over two rows give 32 bytes, not 24.
    r.bytes.assign(p, p + static_cast<size_t>(r.rowPitch) * r.desc.fHeight);
    // The buffer from rawData has to be given back here, after the copy; tests below expect the
    // count of live raw buffers to return to zero.
    MTexture::freeRawData(data);
  }
  return r;
}

}  // namespace

class ShadingTypesTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    session().setMode(MGlobal::kInteractive);
    // The process id keeps test programs running at the same time out of each other's folder.
    // Tests within one process use the same path in turn, as TearDown removes it.
    folder_ = std::filesystem::temp_directory_path() / ("shading_types_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    // With an error code, a failed removal does not throw, so the base TearDown still runs.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    HostTest::TearDown();
  }
  // Writes the content and returns the full path. The stream is a temporary, so it is closed
  // before the path is returned. Binary mode keeps bytes such as 0x0a unchanged, and writing to an
  // existing name replaces its content.
  std::string file(const std::string& name, const std::string& content) {
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  MTextureManager* manager() { return MRenderer::theRenderer()->getTextureManager(); }
  // The raster of a baked plug, released at once.
  Raster bake(const char* plug, int w, int h) {
    // A null texture is reported with the plug's name, and the caller then receives an empty
    // Raster. Otherwise the bytes are copied before the release, which is why callers can check
    // for zero live textures while still holding their rasters.
    MTexture* t = manager()->acquireTexture("", plugNamed(plug), w, h, false);
    EXPECT_NE(t, nullptr) << plug;
    if (!t) return Raster();
    Raster r = rasterOf(t);
    manager()->releaseTexture(t);
    return r;
  }
  // Texel (x, y) of a four-byte raster, row 0 at the bottom.
  static const unsigned char* texel(const Raster& r, int x, int y) {
    // Steps rows by the pitch and texels by four bytes: with a pitch of 16, texel (1, 3) starts at
    // byte 52. The coordinates are not checked, and a format with another pixel size would give
    // wrong positions.
    return r.bytes.data() + static_cast<size_t>(y) * r.rowPitch + 4 * x;
  }

  std::filesystem::path folder_;
};

TEST_F(ShadingTypesTest, TypesHaveTheHostsAttributesAndDefaults) {
  struct Row {
    const char* type;
    const char* attr;
    const char* shortName;
    const char* value;  // getAttr's answer for a fresh node
  };
  // Compound values are written as getAttr's text, with spaces between the components. Short names
  // belong to their node type: "c" is color on lambert but contrast on contrast, and rotateUV is
  // "ro" on file but "r" on place2dTexture.
  const Row rows[] = {
      {"lambert", "color", "c", "0.5 0.5 0.5"},
      {"lambert", "diffuse", "dc", "0.8"},
      {"lambert", "transparency", "it", "0 0 0"},
      {"lambert", "normalCamera", "n", "1 1 1"},
      {"blinn", "eccentricity", "ec", "0.3"},
      {"blinn", "specularRollOff", "sro", "0.7"},
      {"blinn", "specularColor", "sc", "0.5 0.5 0.5"},
      {"phong", "cosinePower", "cp", "20"},
      {"phongE", "roughness", "rn", "0.5"},
      {"phongE", "highlightSize", "hs", "0.5"},
      {"phongE", "whiteness", "wn", "0.5 0.5 0.5"},
      {"anisotropic", "spreadX", "sx", "13"},
      {"anisotropic", "spreadY", "sy", "3"},
      {"anisotropic", "roughness", "rn", "0.7"},
      {"surfaceShader", "outColor", "oc", "0 0 0"},
      {"layeredShader", "compositingFlag", "cflg", "0"},
      {"file", "colorSpace", "cs", "sRGB"},
      {"file", "filterType", "ft", "3"},
      {"file", "rotateUV", "ro", "0"},
      {"file", "defaultColor", "dc", "0.5 0.5 0.5"},
      {"place2dTexture", "repeatUV", "re", "1 1"},
      {"place2dTexture", "rotateUV", "r", "0"},
      {"place2dTexture", "outUV", "o", "0 0"},
      {"place2dTexture", "wrapU", "wu", "1"},
      {"bump2d", "bumpDepth", "bd", "1"},
      {"checker", "color1", "c1", "1 1 1"},
      {"checker", "contrast", "ct", "1"},
      {"noise", "frequency", "fq", "8"},
      {"noise", "depthMax", "dm", "3"},
      {"noise", "noiseType", "nty", "1"},
      {"ramp", "interpolation", "in", "1"},
      {"fractal", "levelMax", "lmx", "9"},
      {"grid", "uWidth", "uw", "0.1"},
      {"cloth", "vColor", "vc", "0.5 0.5 0.5"},
      {"blendColors", "color1", "c1", "1 0 0"},
      {"blendColors", "blender", "b", "0.5"},
      {"multiplyDivide", "operation", "op", "1"},
      {"multiplyDivide", "input2", "i2", "1 1 1"},
      {"plusMinusAverage", "operation", "op", "1"},
      {"addDoubleLinear", "input1", "i1", "0"},
      {"multDoubleLinear", "output", "o", "0"},
      {"reverse", "input", "i", "0 0 0"},
      {"clamp", "max", "mx", "0 0 0"},
      {"contrast", "contrast", "c", "2 2 2"},
      {"contrast", "bias", "b", "0.5 0.5 0.5"},
      {"condition", "colorIfFalse", "cf", "1 1 1"},
      {"luminance", "outValue", "ov", "0"},
      {"vectorProduct", "normalizeOutput", "no", "0"},
      {"samplerInfo", "facingRatio", "fr", "0"},
      {"gammaCorrect", "gamma", "g", "1 1 1"},
      {"remapValue", "inputMax", "imx", "1"},
      {"shadingEngine", "memberWireframeColor", "mwc", "-1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.type) + "." + r.attr);
    // A new node per row, so no earlier row can have changed the default being read.
    const std::string node = mel(std::string("createNode ") + r.type).asString();
    EXPECT_EQ(mel("attributeQuery -node " + node + " -shortName \"" + r.attr + "\"").asString(), r.shortName);
    // Asked in both directions, so the long and short names must lead to the same attribute.
    EXPECT_EQ(mel("attributeQuery -node " + node + " -longName \"" + r.shortName + "\"").asString(), r.attr);
    const std::string value = mel("getAttr " + node + "." + r.attr).asString();
    EXPECT_EQ(value, r.value);
  }
  // An array attribute has no single default to list in the table, so it is checked for being a
  // multi instead.
  const std::string m = mel("createNode materialInfo").asString();
  EXPECT_EQ(mel("attributeQuery -node " + m + " -multi texture").asInt(), 1);
  const std::string c = mel("createNode file").asString();
  EXPECT_EQ(mel("attributeQuery -node " + c + " -shortName computedFileTextureNamePattern").asString(), "cfnp");
}

TEST_F(ShadingTypesTest, TypeIdsAndKindsAreTheHosts) {
  struct Row {
    const char* type;
    // Four letters and the terminating zero; the id uses just the letters.
    const char fourCC[5];
    MFn::Type kind;
  };
  const Row rows[] = {
      {"lambert", "RLAM", MFn::kLambert},          {"blinn", "RBLN", MFn::kBlinn},
      {"phong", "RPHO", MFn::kPhong},              {"phongE", "RPHE", MFn::kPhongExplorer},
      {"anisotropic", "RANI", MFn::kAnisotropy},   {"file", "RTFT", MFn::kFileTexture},
      {"place2dTexture", "RPL2", MFn::kPlace2dTexture}, {"bump2d", "RBUM", MFn::kBump},
      {"checker", "RTCH", MFn::kChecker},          {"noise", "RTN3", MFn::kNoise},
      {"ramp", "RTRA", MFn::kRamp},                {"blendColors", "RBL2", MFn::kBlendColors},
      {"multiplyDivide", "RMDI", MFn::kMultiplyDivide}, {"plusMinusAverage", "RPMA", MFn::kPlusMinusAverage},
      {"addDoubleLinear", "DADL", MFn::kAddDoubleLinear}, {"multDoubleLinear", "DMDL", MFn::kMultDoubleLinear},
      {"contrast", "RCON", MFn::kContrast},        {"vectorProduct", "RVEC", MFn::kVectorProduct},
  };
  for (const Row& r : rows) {
    MObject node = nodeNamed(mel(std::string("createNode ") + r.type).asString().c_str());
    // Packs the letters with the first in the highest byte, so "RLAM" becomes 0x524C414D. The
    // casts come before the shifts so that the arithmetic is unsigned.
    const unsigned int id = (unsigned(r.fourCC[0]) << 24) | (unsigned(r.fourCC[1]) << 16) |
                            (unsigned(r.fourCC[2]) << 8) | unsigned(r.fourCC[3]);
    EXPECT_EQ(MFnDependencyNode(node).typeId().id(), id) << r.type;
    EXPECT_TRUE(node.hasFn(r.kind)) << r.type;
  }
  // Kinds are inherited: a blinn also answers to its lambert base, and a grid to the general 2D
  // texture kind, besides their own.
  EXPECT_TRUE(nodeNamed(mel("createNode blinn").asString().c_str()).hasFn(MFn::kLambert));
  EXPECT_TRUE(nodeNamed(mel("createNode grid").asString().c_str()).hasFn(MFn::kTexture2d));
}

TEST_F(ShadingTypesTest, EditsDirtyWhatIsDownstreamAndTheFileNameIsComputed) {
  mel("createNode checker -n c; createNode multiplyDivide -n m; createNode lambert -n l;"
      "connectAttr c.outColor m.input1; connectAttr m.output l.color;"
      "createNode file -n f; setAttr -type \"string\" f.fileTextureName \"/images/wood.png\";");
  // Static because the callback is passed as a plain function pointer, so its lambda cannot
  // capture. The initialiser runs once per process, hence the separate reset for repeated runs.
  static int dirty = 0;
  dirty = 0;
  MObject lambert = nodeNamed("l");
  // Registered after the network is wired, so the connections themselves are not counted. The edit
  // below is two connections away, from c through m to l, and must still reach the lambert.
  const MCallbackId id = MNodeMessage::addNodeDirtyCallback(lambert, [](MObject&, void*) { ++dirty; });
  mel("setAttr c.color1 0 1 0;");
  EXPECT_GT(dirty, 0);
  // Ends the counting before the file check; the callback is not left registered on the node.
  MMessage::removeCallback(id);
  // The path holds no pattern tokens, so the computed name is the same text.
  EXPECT_EQ(mel("getAttr f.computedFileTextureNamePattern").asString(), "/images/wood.png");
}

TEST_F(ShadingTypesTest, ArrayElementsByLogicalIndex) {
  // Sets two elements with a gap between them. The array is sparse: elements 0, 1 and 3 to 6 are
  // not created, so the count is 2 and not 8.
  mel("createNode plusMinusAverage -n p; setAttr p.input1D[2] 5; setAttr p.input1D[7] 9;");
  const MPlug array = plugNamed("p.input1D");
  EXPECT_EQ(array.numElements(), 2u);
  EXPECT_FLOAT_EQ(array[7].asFloat(), 9.0f);
  EXPECT_FLOAT_EQ(array[2].asFloat(), 5.0f);
  // Physical index 1 is the second existing element, which is logical index 7.
  EXPECT_FLOAT_EQ(array.elementByPhysicalIndex(1).asFloat(), 9.0f);
}

TEST_F(ShadingTypesTest, FilesDecodeIntoRastersOfTheirChannelsWithPaddedRows) {
  struct Case {
    const char* name;
    std::string content;
    MRasterFormat format;
    // Bytes per pixel in the raster, not in the file: rgb8 has three in the file and four once
    // decoded.
    unsigned int pixelBytes;
    bool alpha;
  };
  // PNM and PFM files written by hand: 3 x 2 pixels.
  const std::string gray8 = "P5\n3 2\n255\n" + std::string("\x01\x02\x03\x04\x05\x06", 6);
  // 3 x 2 pixels of three channels make 18 bytes.
  const std::string rgb8 = "P6\n3 2\n255\n" + std::string(18, '\x40');
  std::string gray16 = "P5\n3 2\n65535\n";
  // The explicit length keeps the zero byte, which would otherwise end the string. PNM stores
  // 16-bit samples with the high byte first, so each is 0x8000.
  for (int i = 0; i < 6; ++i) gray16 += std::string("\x80\x00", 2);
  // A negative scale in a PFM header marks the floats as little-endian. The values are appended in
  // the machine's own byte order, so the two agree on a little-endian machine.
  std::string rgbFloat = "PF\n3 2\n-1.0\n", grayFloat = "Pf\n3 2\n-1.0\n";
  const float quarter = 0.25f;
  for (int i = 0; i < 18; ++i) rgbFloat.append(reinterpret_cast<const char*>(&quarter), 4);
  for (int i = 0; i < 6; ++i) grayFloat.append(reinterpret_cast<const char*>(&quarter), 4);
  const Case cases[] = {
      {"gray8.pgm", gray8, kR8_UNORM, 1, false},
      {"rgb8.ppm", rgb8, kR8G8B8A8_UNORM, 4, false},
      {"gray16.pgm", gray16, kR16_FLOAT, 2, false},
      {"rgbFloat.pfm", rgbFloat, kR32G32B32_FLOAT, 12, false},
      {"grayFloat.pfm", grayFloat, kR32_FLOAT, 4, false},
  };
  for (unsigned int alignment : {4u, 16u}) {
    // Must precede the acquire calls whose row pitch is checked against it.
    mayahost::testing::setTextureRowAlignment(alignment);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      MTexture* t = manager()->acquireTexture(file(c.name, c.content).c_str(), 0, true, MString(), -1);
      ASSERT_NE(t, nullptr);
      const Raster r = rasterOf(t);
      EXPECT_EQ(r.desc.fWidth, 3u);
      EXPECT_EQ(r.desc.fHeight, 2u);
      EXPECT_EQ(r.desc.fFormat, c.format);
      EXPECT_EQ(t->hasAlpha(), c.alpha);
      const unsigned int row = 3 * c.pixelBytes;
      // Rounds up to a multiple of the alignment by integer division. At 16, three gray bytes give
      // (3 + 15) / 16 * 16 = 16 and a 36-byte float row gives 48; at 4 they give 4 and 36.
      EXPECT_EQ(r.desc.fBytesPerRow, (row + alignment - 1) / alignment * alignment);
      EXPECT_EQ(static_cast<unsigned int>(r.rowPitch), r.desc.fBytesPerRow);
      // The second row starts at the pitch; three channels got an opaque fourth.
      if (c.format == kR8_UNORM) {
        // The fourth gray value starts the file's second row. Rows keep the file's order here, top
        // first, unlike a file node baked through its plug, where the bottom row comes first.
        EXPECT_EQ(r.bytes[r.desc.fBytesPerRow], 4);
      }
      if (c.format == kR8G8B8A8_UNORM) {
        // The added channel is filler: the format has an alpha byte, yet hasAlpha is still
        // expected to be false.
        EXPECT_EQ(r.bytes[3], 255);
      }
      manager()->releaseTexture(t);
    }
  }
  // The raster formats keep the host's numbers.
  EXPECT_EQ(kA8, 23);
  EXPECT_EQ(kR16_FLOAT, 29);
  EXPECT_EQ(kR32_FLOAT, 41);
  EXPECT_EQ(kR8G8B8A8_UNORM, 49);
  EXPECT_EQ(kR16G16B16A16_FLOAT, 62);
  EXPECT_EQ(kR32G32B32_FLOAT, 67);
  EXPECT_EQ(kR32G32B32A32_FLOAT, 70);
  // The header promises 9 x 9 x 3 = 243 bytes and two follow, so decoding must fail instead of
  // giving a partly filled raster.
  EXPECT_EQ(manager()->acquireTexture(file("broken.ppm", "P6\n9 9\n255\nab").c_str(), 0, true, MString(), -1), nullptr);
  EXPECT_EQ(manager()->acquireTexture((folder_ / "none.png").string().c_str(), 0, true, MString(), -1), nullptr);
  // The failed loads above must leave nothing behind, and the loop has released what it acquired.
  EXPECT_EQ(mayahost::liveTextureCount(), 0);
  EXPECT_EQ(mayahost::testing::liveTextureRawDataCount(), 0);
}

TEST_F(ShadingTypesTest, CheckersGridsAndRampsAreRenderedTexelByTexel) {
  mel("createNode checker -n c; setAttr c.color1 1 0 0; setAttr c.color2 0 0 1;"
      "createNode grid -n g; setAttr g.uWidth 0.25; setAttr g.vWidth 0.25;"
      "createNode ramp -n r; setAttr r.colorEntryList[0].position 0; setAttr r.colorEntryList[0].color 0 0 0;"
      "setAttr r.colorEntryList[1].position 1; setAttr r.colorEntryList[1].color 1 1 1;"
      "createNode place2dTexture -n p; setAttr p.repeatUV 2 1; connectAttr p.outUV c.uvCoord;");
  // Two checks per UV unit, times two along u: check (x / 2 + y / 4) parity.
  const Raster checker = bake("c.outColor", 8, 8);
  // Fatal on a mismatch, because texel() assumes four bytes per texel.
  ASSERT_EQ(checker.desc.fFormat, kR8G8B8A8_UNORM);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // With eight texels across, a check is two wide and four high. Texel (2, 0) gives 1 + 0,
      // which is odd, so it takes color2 and is blue; (2, 4) gives 1 + 1 and is red again.
      const bool first = ((x / 2) + (y / 4)) % 2 == 0;
      EXPECT_EQ(texel(checker, x, y)[0], first ? 255 : 0) << x << " " << y;
      EXPECT_EQ(texel(checker, x, y)[2], first ? 0 : 255) << x << " " << y;
      EXPECT_EQ(texel(checker, x, y)[3], 255);
    }
  // Lines on the cell edges, filler in the middle.
  const Raster grid = bake("g.outColor", 8, 8);
  // Both texels share the row at v = 4.5 / 8, away from the horizontal lines, so u alone decides.
  // Texel 0 has its centre at u = 0.0625, on a line, and texel 4 at 0.5625, in the filler.
  EXPECT_EQ(texel(grid, 0, 4)[0], 255);
  EXPECT_EQ(texel(grid, 4, 4)[0], 0);
  // The V ramp from black at the bottom row to white at the top.
  const Raster ramp = bake("r.outColor", 4, 4);
  EXPECT_LT(texel(ramp, 1, 0)[0], texel(ramp, 1, 3)[0]);
  // Colours are taken at texel centres: the lowest of four rows is at v = 0.5 / 4 = 0.125, about
  // 31.9 of 255. The tolerance covers rounding to a byte.
  EXPECT_NEAR(texel(ramp, 1, 0)[0], 255 * 0.125, 1.0);
  EXPECT_EQ(mayahost::liveTextureCount(), 0);
  EXPECT_EQ(mayahost::testing::liveTextureRawDataCount(), 0);
}

TEST_F(ShadingTypesTest, NoiseAndFileTexturesAreRenderedToo) {
  // Rows run from the top: red and green, then blue and white. The length of 12 is given because
  // the data contains zero bytes.
  const std::string image = file("quad.ppm", "P6\n2 2\n255\n" + std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12));
  // The two noise nodes differ in threshold alone, so a difference in their sums comes from it.
  mel("createNode noise -n n; createNode noise -n high; setAttr high.threshold 0.5;"
      "createNode file -n f; setAttr -type \"string\" f.fileTextureName \"" + image + "\";");
  const Raster noise = bake("n.outColor", 16, 16);
  const Raster raised = bake("high.outColor", 16, 16);
  double sum = 0, sumRaised = 0;
  int lowest = 255, highest = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int v = texel(noise, x, y)[0];
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
      sum += v;
      sumRaised += texel(raised, x, y)[0];
      // The noise is gray at its default colours, so green must equal red.
      EXPECT_EQ(texel(noise, x, y)[1], v);
    }
  // Rules out a flat image, which would pass the gray check above as well.
  EXPECT_LT(lowest, highest);
  EXPECT_GT(sumRaised, sum);
  // Baking again must give the same bytes, row padding included, so the noise depends on its
  // inputs and not on the call.
  EXPECT_EQ(bake("n.outColor", 16, 16).bytes, noise.bytes);
  // The file's top row is the raster's last: (0, 0) is the image's bottom left.
  const Raster picture = bake("f.outColor", 2, 2);
  EXPECT_EQ(texel(picture, 0, 1)[0], 255);  // red at the top left
  EXPECT_EQ(texel(picture, 1, 1)[1], 255);  // green at the top right
  EXPECT_EQ(texel(picture, 0, 0)[2], 255);  // blue at the bottom left
  EXPECT_EQ(texel(picture, 1, 0)[0], 255);  // white at the bottom right
  // Red alone could not tell white from the red texel, so green is checked too.
  EXPECT_EQ(texel(picture, 1, 0)[1], 255);
}

TEST_F(ShadingTypesTest, WhatTheBakerCannotRenderIsSafe) {
  // a and b feed each other's color1, forming a cycle. The node called nan has a green default
  // colour, so falling back to it can be recognised in the baked bytes.
  mel("createNode lambert -n l; setAttr l.color 1 0 0; createNode surfaceShader -n s; setAttr s.outColor 0 1 0;"
      "createNode checker -n a; createNode checker -n b; connectAttr a.outColor b.color1; connectAttr b.outColor a.color1;"
      "createNode place2dTexture -n p; createNode checker -n nan; connectAttr p.outUV nan.uvCoord;"
      "setAttr nan.defaultColor 0 1 0;");
  // Other types give the plug's own colour everywhere, with a warning.
  const Raster surface = bake("s.outColor", 2, 2);
  EXPECT_EQ(texel(surface, 1, 1)[1], 255);
  EXPECT_TRUE(session().logContains("Viewport 2.0 cannot render surfaceShader nodes"));
  // A cycle of textures ends, and a placement that is not a number shows
  // the default colour.
  bake("a.outColor", 4, 4);
  MPlug repeat = plugNamed("p.repeatU");
  // Set through the plug, since the number comes from C++ and has no literal in the MEL above.
  repeat.setValue(std::numeric_limits<double>::quiet_NaN());
  const Raster undefined = bake("nan.outColor", 2, 2);
  // The green texel is expected just when the plug kept the NaN. If the host stored another
  // number, the placement is an ordinary one and the bake merely has to produce a texture.
  if (std::isnan(repeat.asDouble())) {
    EXPECT_EQ(texel(undefined, 0, 0)[1], 255);
  }
  // Sizes outside 1 to 8192 and null plugs give no texture.
  EXPECT_EQ(manager()->acquireTexture("", plugNamed("s.outColor"), 0, 4, false), nullptr);
  // 9000 exceeds the upper limit of 8192, while the other side, 4, is valid, so one bad dimension
  // is enough for a refusal.
  EXPECT_EQ(manager()->acquireTexture("", plugNamed("s.outColor"), 4, 9000, false), nullptr);
  EXPECT_EQ(manager()->acquireTexture("", MPlug(), 4, 4, false), nullptr);
  // Refused requests must not leave a texture counted as live, and neither must the bakes above.
  EXPECT_EQ(mayahost::liveTextureCount(), 0);
}
