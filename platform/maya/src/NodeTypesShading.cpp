// The built-in shading node types: surface materials, 2D textures and their
// placement, the colour and arithmetic utilities, and the material
// bookkeeping node, with their attributes as the host has them (long and
// short names, types, defaults). Inputs affect every output of their node,
// so an edit dirties what is connected downstream. The file texture's
// computed name pattern is the one output computed here; what the textures
// look like is evaluated by the texture manager when it bakes them
// (TextureBaker).
//
// Type ids: the ones that translators key on are the host's own; the others
// follow the host's four-character pattern.
#include <initializer_list>

#include "internal/Graph.h"
#include "internal/ShadingTypes.h"

namespace mayahost {
namespace detail {

namespace {

// The default is passed as a double whatever the numeric kind, so these small makers differ only
// in the type constant. n is the long name and s the short one throughout.
AttrPtr flt(const std::string& n, const std::string& s, double def) {
  return makeNumeric(n, s, MFnNumericData::kFloat, def);
}

AttrPtr dbl(const std::string& n, const std::string& s, double def) {
  return makeNumeric(n, s, MFnNumericData::kDouble, def);
}

// makeNumeric takes its default as a number, so true becomes 1 and false becomes 0.
AttrPtr boolean(const std::string& n, const std::string& s, bool def) {
  return makeNumeric(n, s, MFnNumericData::kBoolean, def ? 1 : 0);
}

AttrPtr shortInt(const std::string& n, const std::string& s, double def) {
  return makeNumeric(n, s, MFnNumericData::kShort, def);
}

AttrPtr longInt(const std::string& n, const std::string& s, double def) {
  return makeNumeric(n, s, MFnNumericData::kLong, def);
}

// The default is set after creation, since a string cannot go through the numeric default. Left
// out, it is the empty string.
AttrPtr text(const std::string& n, const std::string& s, const std::string& def = std::string()) {
  AttrPtr a = makeTyped(n, s, MFnData::kString);
  a->defaultString = def;
  return a;
}

// One component of a numeric compound. The names are borrowed pointers: color and float3 aim them
// at their own local strings, so a Child must not be kept beyond the call that receives it.
struct Child {
  const char* name;
  const char* shortName;
  double def;
};

// A numeric compound (k2Float, k3Float) with children named as given.
AttrPtr numericCompound(const std::string& n, const std::string& s, int compoundType, std::initializer_list<Child> kids) {
  // The compound is itself of the Numeric kind, with k2Float or k3Float as its type. The caller
  // must pass as many kids as that type has components; nothing here compares the two.
  AttrPtr a = makeAttribute(AttrKind::Numeric, n, s);
  a->numericType = compoundType;
  for (const Child& k : kids) {
    AttrPtr c = makeNumeric(k.name, k.shortName, MFnNumericData::kFloat, k.def);
    // The list of children holds the child, while the link back to the compound is a bare pointer.
    // A child therefore does not keep its compound alive.
    c->parent = a.get();
    c->added = true;
    a->children.push_back(c);
  }
  return a;
}

// Both components are spelled out by the caller because two-part attributes follow no single
// naming pattern: "coverage" has coverageU and coverageV, while "outUV" has outU and outV.
AttrPtr float2(const std::string& n, const std::string& s, Child u, Child v) {
  return numericCompound(n, s, MFnNumericData::k2Float, {u, v});
}

// A colour: children name + "R", "G", "B", short names shortPrefix + "r",
// "g", "b" (the attribute's own short name unless the host names them
// otherwise).
AttrPtr color(const std::string& n, const std::string& s, double r, double g, double b,
              const std::string& shortPrefix = std::string()) {
  // With no prefix the attribute's own short name is used, so "cg" gives cgr, cgg and cgb.
  // ambientColor is "ambc" but passes "ac", so its children are acr, acg and acb.
  const std::string p = shortPrefix.empty() ? s : shortPrefix;
  // These strings have to be named locals: the Child entries below hold only c_str() pointers into
  // them, which must stay valid until numericCompound returns.
  const std::string rn = n + "R", gn = n + "G", bn = n + "B", rs = p + "r", gs = p + "g", bs = p + "b";
  AttrPtr a = numericCompound(n, s, MFnNumericData::k3Float,
                              {{rn.c_str(), rs.c_str(), r}, {gn.c_str(), gs.c_str(), g}, {bn.c_str(), bs.c_str(), b}});
  // The flag goes on the compound alone; the three channels stay plain floats. It is the only
  // thing that sets a colour apart from a float3 once both are built.
  a->usedAsColor = true;
  return a;
}

// A float triple with children name + "X", "Y", "Z" (short names
// shortPrefix + "x", "y", "z"), or with the given suffixes.
AttrPtr float3(const std::string& n, const std::string& s, double x, double y, double z,
               const std::string& shortPrefix = std::string(), const char* suffixes = "XYZ") {
  const std::string p = shortPrefix.empty() ? s : shortPrefix;
  std::string names[3], shorts[3];
  // Exactly three characters of suffixes are read, so a shorter string must not be passed.
  for (int i = 0; i < 3; ++i) {
    names[i] = n + suffixes[i];
    // The short name takes the suffix in lower case: 'X' - 'A' + 'a' is 'x', so normalCamera "n"
    // gets nx. A suffix that is already lower case, as in "xyz", is kept as it is.
    shorts[i] = p + static_cast<char>(suffixes[i] >= 'A' && suffixes[i] <= 'Z' ? suffixes[i] - 'A' + 'a' : suffixes[i]);
  }
  return numericCompound(n, s, MFnNumericData::k3Float,
                         {{names[0].c_str(), shorts[0].c_str(), x},
                          {names[1].c_str(), shorts[1].c_str(), y},
                          {names[2].c_str(), shorts[2].c_str(), z}});
}

// Clears the flags on the attribute and, by recursion, on its children, so a single channel is as
// read-only as the whole. inputsAffectOutputs sorts by writable, so an attribute not wrapped in
// this counts as an input.
AttrPtr output(AttrPtr a) {
  a->writable = false;
  a->storable = false;
  for (const AttrPtr& c : a->children) output(c);
  return a;
}

// Marks the attribute in place and hands the same one back, so the call can sit inside an
// attribute list. For a compound the array is of whole compounds; its children are not arrays
// themselves.
AttrPtr arrayOf(AttrPtr a) {
  a->array = true;
  return a;
}

// Builds a new attribute on every call, which matters because samplerInfo passes its copy through
// output(). A shared one would turn read-only on the textures and placement nodes too.
AttrPtr uvCoord() { return float2("uvCoord", "uv", {"uCoord", "u", 0}, {"vCoord", "v", 0}); }

AttrPtr uvFilterSize() {
  return float2("uvFilterSize", "fs", {"uvFilterSizeX", "fsx", 0}, {"uvFilterSizeY", "fsy", 0});
}

// Every input of the type affects every output: edits dirty downstream.
void inputsAffectOutputs(const TypePtr& t) {
  // The pointers are borrowed from t->attrs, and the affects table keeps them, so the attributes
  // must stay owned by the type for as long as the table is used.
  std::vector<const AttributeData*> inputs, outputs;
  for (const AttrPtr& a : t->attrs) {
    // A message attribute carries no value, only a connection, so it is neither a source nor a
    // target of dirtying.
    if (a->kind == AttrKind::Message) continue;
    (a->writable ? inputs : outputs).push_back(a.get());
  }
  // Starts from an empty table, so what the type held before is replaced and not added to.
  t->affects.clear();
  // Pairs each input with each output. For blendColors, the blender and the two colours against
  // the one output give three pairs. A type with no outputs, or with no inputs, gets none from its
  // list.
  for (const AttributeData* in : inputs)
    for (const AttributeData* out : outputs) t->affects.emplace(in, out);
}

// Defines the type, gives it its id and then derives what affects what. The attributes must
// already carry their output() marks when they come in, because the table is built once, here.
TypePtr shadingType(Host& h, const std::string& name, unsigned int id, MFn::Type kind, const std::string& parent,
                    std::vector<AttrPtr> attrs) {
  TypePtr t = defineType(h, name, kind, parent, std::move(attrs));
  t->id = MTypeId(id);
  inputsAffectOutputs(t);
  return t;
}

// The four characters of a host type id.
constexpr unsigned int fourCC(const char (&c)[5]) {
  // The first character lands in the highest byte: "RLAM" is 0x52, 0x4C, 0x41, 0x4D and packs to
  // 0x524C414D. The parameter is an array of five, four characters and the terminator, so a
  // literal of another length does not compile.
  return (static_cast<unsigned int>(c[0]) << 24) | (static_cast<unsigned int>(c[1]) << 16) |
         (static_cast<unsigned int>(c[2]) << 8) | static_cast<unsigned int>(c[3]);
}

// The outputs every surface material has.
std::vector<AttrPtr> materialOutputs() {
  // Each call builds a fresh set, so lambert and layeredShader do not share attribute objects. The
  // glow colour has its own prefix, giving ogr, ogg and ogb under "ogc".
  return {output(color("outColor", "oc", 0, 0, 0)), output(color("outTransparency", "ot", 0, 0, 0)),
          output(color("outGlowColor", "ogc", 0, 0, 0, "og")), output(color("outMatteOpacity", "omo", 1, 1, 1))};
}

// Types name their parent by string, so the order runs from base to derived: shadingDependNode,
// then lambert, then reflect, then the four materials built on reflect.
void registerMaterials(Host& h) {
  TypePtr base = defineType(h, "shadingDependNode", MFn::kDependencyNode, "node", {});
  // The base exists to be derived from. It has no attributes of its own and is given no id here.
  base->abstractType = true;

  // The attributes shared by lambert and everything derived from it. pointCamera stands among the
  // inputs in the list but is wrapped in output(), so it is sorted with the outputs. The order of
  // the list plays no part in that.
  std::vector<AttrPtr> lambert = {
      color("color", "c", 0.5, 0.5, 0.5),
      color("transparency", "it", 0, 0, 0),
      color("ambientColor", "ambc", 0, 0, 0, "ac"),
      color("incandescence", "ic", 0, 0, 0, "i"),
      flt("diffuse", "dc", 0.8),
      flt("translucence", "tc", 0),
      flt("translucenceDepth", "trsd", 0.5),
      flt("translucenceFocus", "tcf", 0.5),
      flt("glowIntensity", "gi", 0),
      makeEnum("matteOpacityMode", "mom", {{"Black Hole", 0}, {"Solid Matte", 1}, {"Opacity Gain", 2}}, 2),
      flt("matteOpacity", "mog", 1),
      boolean("refractions", "rfn", false),
      flt("refractiveIndex", "ri", 1),
      shortInt("refractionLimit", "rdl", 6),
      flt("lightAbsorbance", "la", 0),
      flt("shadowAttenuation", "sa", 0.5),
      boolean("chromaticAberration", "crab", false),
      flt("materialAlphaGain", "maga", 1),
      float3("normalCamera", "n", 1, 1, 1),
      output(float3("pointCamera", "pc", 0, 0, 0)),
  };
  // The temporary vector lives until the loop ends, so taking references to its elements is valid.
  // What is appended are the handles.
  for (AttrPtr& a : materialOutputs()) lambert.push_back(a);
  shadingType(h, "lambert", fourCC("RLAM"), MFn::kLambert, "shadingDependNode", lambert);

  // Holds what the shiny materials have in common, so that blinn, phong, phongE and anisotropic
  // list only their own extras. specularColor uses the prefix "s" and reflectedColor "r", so their
  // channels are sr and rr and not scr and rcr.
  TypePtr reflect = defineType(h, "reflect", MFn::kReflect, "lambert",
                               {color("specularColor", "sc", 0.5, 0.5, 0.5, "s"), flt("reflectivity", "rfl", 0.5),
                                color("reflectedColor", "rc", 0, 0, 0, "r"), shortInt("reflectionLimit", "rflm", 1),
                                flt("reflectionSpecularity", "rspc", 1)});
  reflect->abstractType = true;
  // Only the two highlight controls are new here; colour, diffuse, specular and the material
  // outputs come by way of reflect and lambert.
  shadingType(h, "blinn", fourCC("RBLN"), MFn::kBlinn, "reflect",
              {flt("eccentricity", "ec", 0.3), flt("specularRollOff", "sro", 0.7)});
  shadingType(h, "phong", fourCC("RPHO"), MFn::kPhong, "reflect", {flt("cosinePower", "cp", 20)});
  shadingType(h, "phongE", fourCC("RPHE"), MFn::kPhongExplorer, "reflect",
              {flt("roughness", "rn", 0.5), flt("highlightSize", "hs", 0.5), color("whiteness", "wn", 0.5, 0.5, 0.5)});
  // roughness appears here and on phongE with the same names but different defaults, 0.7 against
  // 0.5. They are separate attributes of sibling types, so changing one leaves the other alone.
  shadingType(h, "anisotropic", fourCC("RANI"), MFn::kAnisotropy, "reflect",
              {flt("angle", "a", 0), flt("spreadX", "sx", 13), flt("spreadY", "sy", 3), flt("roughness", "rn", 0.7),
               flt("fresnelRefractiveIndex", "fri", 6), boolean("anisotropicReflectivity", "arfl", true),
               float3("tangentUCamera", "uc", 0, 0, 0), float3("tangentVCamera", "vc", 0, 0, 0)});

  // The surface shader passes its inputs through: its "outColor" is set.
  shadingType(h, "surfaceShader", fourCC("RSSH"), MFn::kSurfaceShader, "shadingDependNode",
              {color("outColor", "oc", 0, 0, 0), color("outTransparency", "ot", 0, 0, 0),
               color("outGlowColor", "ogc", 0, 0, 0, "og"), color("outMatteOpacity", "omo", 1, 1, 1)});

  // Each element of "inputs" is one layer, with its own colour, transparency and glow. The array
  // is on the compound, so one index addresses all three together.
  std::vector<AttrPtr> layered = {
      arrayOf(makeCompound("inputs", "cs",
                           {color("color", "c", 0, 0, 0), color("transparency", "t", 0, 0, 0),
                            color("glowColor", "g", 0, 0, 0)})),
      makeEnum("compositingFlag", "cflg", {{"Layer Shader", 0}, {"Layer Texture", 1}}, 0),
      color("hardwareColor", "hwc", 0.5, 0.5, 0.5),
  };
  // layeredShader derives from shadingDependNode and not from lambert, so it has to be given the
  // material outputs itself.
  for (AttrPtr& a : materialOutputs()) layered.push_back(a);
  shadingType(h, "layeredShader", fourCC("RLSH"), MFn::kLayeredShader, "shadingDependNode", layered);
}

// A numeric attribute whose values are angles, kept in radians.
AttrPtr angle(AttrPtr a) {
  // Only the unit is set; the default is not converted. A default other than the 0 used by both
  // callers would have to be given in radians.
  a->unit = AttrUnit::Angle;
  return a;
}

// The placement attributes that a file texture takes from its
// place2dTexture (whose "rotateUV" has the short name "r", the file's "ro").
// The two rotations are angles.
std::vector<AttrPtr> placementInputs(bool placeNode) {
  // placeNode changes nothing but the short name of rotateUV. The defaults are the neutral
  // placement: full coverage, one repeat, no offset, rotation or noise, with wrapping on in both
  // directions.
  return {float2("coverage", "c", {"coverageU", "cu", 1}, {"coverageV", "cv", 1}),
          float2("translateFrame", "tf", {"translateFrameU", "tfu", 0}, {"translateFrameV", "tfv", 0}),
          angle(dbl("rotateFrame", "rf", 0)),
          boolean("mirrorU", "mu", false),
          boolean("mirrorV", "mv", false),
          boolean("stagger", "s", false),
          boolean("wrapU", "wu", true),
          boolean("wrapV", "wv", true),
          float2("repeatUV", "re", {"repeatU", "reu", 1}, {"repeatV", "rev", 1}),
          float2("offset", "of", {"offsetU", "ofu", 0}, {"offsetV", "ofv", 0}),
          angle(dbl("rotateUV", placeNode ? "r" : "ro", 0)),
          float2("noiseUV", "n", {"noiseU", "nu", 0}, {"noiseV", "nv", 0}),
          float2("vertexUvOne", "vt1", {"vertexUvOneU", "vt1u", 0}, {"vertexUvOneV", "vt1v", 0}),
          float2("vertexUvTwo", "vt2", {"vertexUvTwoU", "vt2u", 0}, {"vertexUvTwoV", "vt2v", 0}),
          float2("vertexUvThree", "vt3", {"vertexUvThreeU", "vt3u", 0}, {"vertexUvThreeV", "vt3v", 0}),
          float3("vertexCameraOne", "vc1", 0, 0, 0)};
}

// Must run after registerMaterials, which defines the shadingDependNode that texture2d names as
// its parent.
void registerTextures(Host& h) {
  // Every 2D texture: its lookup, colour balance and outputs.
  TypePtr texture2d = defineType(
      h, "texture2d", MFn::kTexture2d, "shadingDependNode",
      {uvCoord(), uvFilterSize(), flt("filter", "f", 1), flt("filterOffset", "fo", 0), boolean("invert", "i", false),
       boolean("alphaIsLuminance", "ail", false), color("colorGain", "cg", 1, 1, 1), color("colorOffset", "co", 0, 0, 0),
       flt("alphaGain", "ag", 1), flt("alphaOffset", "ao", 0), color("defaultColor", "dc", 0.5, 0.5, 0.5),
       output(color("outColor", "oc", 0, 0, 0)), output(flt("outAlpha", "oa", 0))});
  // Set so that texture2d serves only as a parent. The concrete textures below get their UV
  // lookup, gain, offset and colour outputs from it.
  texture2d->abstractType = true;

  // fileTextureName has to stay the first entry, because it is marked below as the file name
  // through front(). The number that ends each enum is the value of its default: filterType starts
  // at 3, Quadratic, and uvTilingMode at 0, Off.
  std::vector<AttrPtr> file = {
      text("fileTextureName", "ftn"),
      text("fileTextureNamePattern", "ftnp"),
      output(text("computedFileTextureNamePattern", "cfnp")),
      text("colorSpace", "cs", "sRGB"),
      boolean("ignoreColorSpaceFileRules", "ifr", false),
      makeEnum("filterType", "ft",
               {{"Off", 0}, {"Mipmap", 1}, {"Box", 2}, {"Quadratic", 3}, {"Quartic", 4}, {"Gaussian", 5}}, 3),
      boolean("useFrameExtension", "ufe", false),
      longInt("frameExtension", "fe", 1),
      makeEnum("uvTilingMode", "uvt",
               {{"Off", 0}, {"ZBrush (0-based)", 1}, {"Mudbox (1-based)", 2}, {"Mari (UDIM)", 3}, {"Explicit Tiles", 4}},
               0),
      flt("exposure", "exp", 0),
      boolean("fileHasAlpha", "fha", false),
      output(color("outTransparency", "ot", 0, 0, 0)),
      output(float2("outSize", "os", {"outSizeX", "osx", 0}, {"outSizeY", "osy", 0})),
  };
  // Marks only the texture's own path. The name pattern next to it and the configuration path
  // further down remain ordinary strings.
  file.front()->usedAsFilename = true;
  // The false selects "ro" as the short name of rotateUV. All other placement names match those of
  // place2dTexture, so the two nodes can be wired attribute by attribute under one name.
  for (AttrPtr& a : placementInputs(false)) file.push_back(a);
  // The colour management settings, fed by the scene's colour management
  // globals.
  for (const AttrPtr& a : {boolean("colorManagementEnabled", "cme", true), boolean("colorManagementConfigFileEnabled", "cmcf", false),
                     text("colorManagementConfigFilePath", "cmcp"), text("workingSpace", "ws", "scene-linear Rec 709/sRGB")})
    file.push_back(a);
  // By now the list holds the file's own attributes, the placement set and the colour management
  // settings. The relations are computed in this call, so anything added to the list must come
  // before it.
  shadingType(h, "file", fourCC("RTFT"), MFn::kFileTexture, "texture2d", file);

  // The patterns from here on declare only what shapes them. Their contrast, width and colour
  // defaults are what a new node starts with, so changing one changes the look of scenes that
  // leave it unset.
  shadingType(h, "checker", fourCC("RTCH"), MFn::kChecker, "texture2d",
              {color("color1", "c1", 1, 1, 1), color("color2", "c2", 0, 0, 0), flt("contrast", "ct", 1)});
  shadingType(h, "grid", fourCC("RTGR"), MFn::kGrid, "texture2d",
              {color("lineColor", "lc", 1, 1, 1), color("fillerColor", "fc", 0, 0, 0), flt("uWidth", "uw", 0.1),
               flt("vWidth", "vw", 0.1), flt("contrast", "ct", 1)});
  // noiseType starts at 1, Billow, and falloff at 2, Fast. The last argument is an enum value, so
  // a field inserted into a list must keep the existing numbers or stored settings change meaning.
  shadingType(h, "noise", fourCC("RTN3"), MFn::kNoise, "texture2d",
              {flt("threshold", "th", 0), flt("amplitude", "a", 1), flt("ratio", "ra", 0.707),
               flt("frequencyRatio", "fr", 2), shortInt("depthMax", "dm", 3), boolean("inflection", "in", false),
               flt("time", "ti", 0), flt("frequency", "fq", 8), flt("implode", "imp", 0),
               float2("implodeCenter", "imc", {"implodeCenterU", "imu", 0.5}, {"implodeCenterV", "imv", 0.5}),
               makeEnum("noiseType", "nty", {{"Perlin Noise", 0}, {"Billow", 1}, {"Wave", 2}, {"Wispy", 3}, {"SpaceTime", 4}},
                        1),
               flt("density", "dns", 1), flt("spottyness", "sp", 0.1), flt("sizeRand", "sr", 0),
               flt("randomness", "rnd", 1),
               makeEnum("falloff", "fof", {{"Linear", 0}, {"Smooth", 1}, {"Fast", 2}, {"Bubble", 3}}, 2),
               shortInt("numWaves", "nw", 5)});
  // Shares amplitude, threshold, ratio and frequencyRatio with noise, short names and defaults
  // included, but as its own attributes. The octave range is given by levelMin and levelMax, 0 to
  // 9, in place of a single depth.
  shadingType(h, "fractal", fourCC("RTFR"), MFn::kFractal, "texture2d",
              {flt("amplitude", "a", 1), flt("threshold", "th", 0), flt("ratio", "ra", 0.707),
               flt("frequencyRatio", "fr", 2), shortInt("levelMin", "lmn", 0), shortInt("levelMax", "lmx", 9),
               flt("bias", "bs", 0), boolean("inflection", "in", false), boolean("animated", "an", false),
               flt("time", "ti", 0), flt("timeRatio", "tr", 2)});
  shadingType(h, "cloth", fourCC("RTCL"), MFn::kCloth, "texture2d",
              {color("gapColor", "gc", 0, 0, 0), color("uColor", "uc", 1, 1, 1), color("vColor", "vc", 0.5, 0.5, 0.5),
               flt("uWidth", "uw", 0.75), flt("vWidth", "vw", 0.75), flt("uWave", "uwv", 0), flt("vWave", "vwv", 0),
               flt("randomness", "rnd", 0), flt("widthSpread", "ws", 0), flt("brightSpread", "bs", 0)});
  // Each element of colorEntryList pairs a position with a colour. No entry is created here, so
  // whatever reads a ramp has to cope with an empty list. The type starts at V Ramp and the
  // interpolation at Linear.
  shadingType(h, "ramp", fourCC("RTRA"), MFn::kRamp, "texture2d",
              {makeEnum("type", "t",
                        {{"V Ramp", 0}, {"U Ramp", 1}, {"Diagonal Ramp", 2}, {"Radial Ramp", 3}, {"Circular Ramp", 4},
                         {"Box Ramp", 5}, {"UV Ramp", 6}, {"Four Corner Ramp", 7}, {"Tartan Ramp", 8}},
                        0),
               makeEnum("interpolation", "in",
                        {{"None", 0}, {"Linear", 1}, {"Exponential Up", 2}, {"Exponential Down", 3}, {"Smooth", 4},
                         {"Bump", 5}, {"Spike", 6}},
                        1),
               arrayOf(makeCompound("colorEntryList", "cel",
                                    {flt("position", "ep", 0), color("color", "ec", 0, 0, 0)})),
               flt("uWave", "uw", 0), flt("vWave", "vw", 0), flt("noise", "n", 0), flt("noiseFreq", "nf", 0.5),
               flt("hueNoise", "hn", 0), flt("satNoise", "sn", 0), flt("valNoise", "vn", 0),
               flt("hueNoiseFreq", "hnf", 0.5), flt("satNoiseFreq", "snf", 0.3), flt("valNoiseFreq", "vnf", 2)});

  // The true gives rotateUV the short name "r" on this node.
  std::vector<AttrPtr> place = placementInputs(true);
  // place2dTexture derives from "node" and not from texture2d, so it does not inherit the UV
  // inputs and has to carry its own.
  place.insert(place.begin(), {uvCoord(), uvFilterSize()});
  place.push_back(boolean("fast", "f", false));
  // The outputs are outU and outV, without repeating "UV" from the compound's name, and they are
  // the usual source for a texture's uvCoord.
  place.push_back(output(float2("outUV", "o", {"outU", "ou", 0}, {"outV", "ov", 0})));
  place.push_back(
      output(float2("outUvFilterSize", "ofs", {"outUvFilterSizeX", "ofsx", 0}, {"outUvFilterSizeY", "ofsy", 0})));
  shadingType(h, "place2dTexture", fourCC("RPL2"), MFn::kPlace2dTexture, "node", place);

  // Like the placement node, this one derives from "node" and so lists its own UV inputs.
  // normalCamera is a writable input here, while outNormal is the result.
  shadingType(h, "bump2d", fourCC("RBUM"), MFn::kBump, "node",
              {flt("bumpValue", "bv", 0), flt("bumpDepth", "bd", 1),
               makeEnum("bumpInterp", "bi", {{"Bump", 0}, {"Tangent Space Normals", 1}, {"Object Space Normals", 2}}, 0),
               flt("bumpFilter", "bf", 1), flt("bumpFilterOffset", "bfo", 0), boolean("provide3dInfo", "p3d", false),
               boolean("adjustEdges", "ae", false), float3("normalCamera", "n", 0, 0, 0), uvCoord(), uvFilterSize(),
               output(float3("outNormal", "o", 0, 0, 0))});
}

void registerUtilities(Host& h) {
  // The defaults are a half-way blend of red and blue. As with the other utilities, only the
  // attributes and their relations are declared here; shadingCompute does not handle these nodes.
  shadingType(h, "blendColors", fourCC("RBL2"), MFn::kBlendColors, "node",
              {flt("blender", "b", 0.5), color("color1", "c1", 1, 0, 0), color("color2", "c2", 0, 0, 1),
               output(color("output", "op", 0, 0, 0))});
  // operation starts at 1, Multiply, and input2 at one in each component, so an untouched input2
  // is the neutral factor.
  shadingType(h, "multiplyDivide", fourCC("RMDI"), MFn::kMultiplyDivide, "node",
              {makeEnum("operation", "op", {{"No operation", 0}, {"Multiply", 1}, {"Divide", 2}, {"Power", 3}}, 1),
               float3("input1", "i1", 0, 0, 0), float3("input2", "i2", 1, 1, 1), output(float3("output", "o", 0, 0, 0))});
  // The same operation is offered in three widths, each with an array input and an output of its
  // own. "xyz" is passed so that the children are input3Dx and i3x; the default suffixes would
  // have given input3DX.
  shadingType(h, "plusMinusAverage", fourCC("RPMA"), MFn::kPlusMinusAverage, "node",
              {makeEnum("operation", "op", {{"No operation", 0}, {"Sum", 1}, {"Subtract", 2}, {"Average", 3}}, 1),
               arrayOf(flt("input1D", "i1", 0)),
               arrayOf(float2("input2D", "i2", {"input2Dx", "i2x", 0}, {"input2Dy", "i2y", 0})),
               arrayOf(float3("input3D", "i3", 0, 0, 0, "i3", "xyz")), output(flt("output1D", "o1", 0)),
               output(float2("output2D", "o2", {"output2Dx", "o2x", 0}, {"output2Dy", "o2y", 0})),
               output(float3("output3D", "o3", 0, 0, 0, "o3", "xyz"))});
  // The scalar add and multiply nodes use doubles, unlike the float attributes of the utilities
  // above.
  shadingType(h, "addDoubleLinear", fourCC("DADL"), MFn::kAddDoubleLinear, "node",
              {dbl("input1", "i1", 0), dbl("input2", "i2", 0), output(dbl("output", "o", 0))});
  shadingType(h, "multDoubleLinear", fourCC("DMDL"), MFn::kMultDoubleLinear, "node",
              {dbl("input1", "i1", 0), dbl("input2", "i2", 0), output(dbl("output", "o", 0))});
  shadingType(h, "reverse", fourCC("RREV"), MFn::kReverse, "node",
              {float3("input", "i", 0, 0, 0), output(float3("output", "o", 0, 0, 0))});
  // min and max both start at 0, so the range is a single point until max is raised.
  shadingType(h, "clamp", fourCC("RCLA"), MFn::kClamp, "node",
              {color("min", "mn", 0, 0, 0), color("max", "mx", 0, 0, 0), color("input", "ip", 0, 0, 0),
               output(color("output", "op", 0, 0, 0))});
  shadingType(h, "contrast", fourCC("RCON"), MFn::kContrast, "node",
              {float3("value", "v", 0, 0, 0), float3("contrast", "c", 2, 2, 2), float3("bias", "b", 0.5, 0.5, 0.5),
               output(float3("outValue", "o", 0, 0, 0))});
  // operation starts at Equal and both terms at 0, so the comparison holds on a new node. The
  // colour for that case is black and the other is white.
  shadingType(h, "condition", fourCC("RCND"), MFn::kCondition, "node",
              {makeEnum("operation", "op",
                        {{"Equal", 0}, {"Not Equal", 1}, {"Greater Than", 2}, {"Greater or Equal", 3}, {"Less Than", 4},
                         {"Less or Equal", 5}},
                        0),
               flt("firstTerm", "ft", 0), flt("secondTerm", "st", 0), color("colorIfTrue", "ct", 0, 0, 0),
               color("colorIfFalse", "cf", 1, 1, 1), output(color("outColor", "oc", 0, 0, 0))});
  shadingType(h, "luminance", fourCC("RLUM"), MFn::kLuminance, "node",
              {color("value", "v", 0, 0, 0), output(flt("outValue", "ov", 0))});
  // operation starts at 1, Dot Product. The matrix is there for the two matrix products, and it is
  // declared as affecting the output whichever operation is chosen.
  shadingType(h, "vectorProduct", fourCC("RVEC"), MFn::kVectorProduct, "node",
              {makeEnum("operation", "op",
                        {{"No operation", 0}, {"Dot Product", 1}, {"Cross Product", 2}, {"Vector Matrix Product", 3},
                         {"Point Matrix Product", 4}},
                        1),
               float3("input1", "i1", 0, 0, 0), float3("input2", "i2", 0, 0, 0), makeMatrix("matrix", "m"),
               boolean("normalizeOutput", "no", false), output(float3("output", "o", 0, 0, 0))});
  // Everything listed is an output, since the values describe the point being shaded and are not
  // set by the user. The list therefore adds no input to the affects table.
  shadingType(h, "samplerInfo", fourCC("RSIN"), MFn::kSamplerInfo, "node",
              {output(float3("pointCamera", "p", 0, 0, 0)), output(float3("pointObj", "po", 0, 0, 0)),
               output(float3("pointWorld", "pw", 0, 0, 0)), output(float3("normalCamera", "n", 0, 0, 0)),
               output(uvCoord()), output(float3("rayDirection", "r", 0, 0, 0)),
               output(float3("tangentUCamera", "tu", 0, 0, 0)), output(float3("tangentVCamera", "tv", 0, 0, 0)),
               output(float2("pixelCenter", "pc", {"pixelCenterX", "pcx", 0}, {"pixelCenterY", "pcy", 0})),
               output(flt("facingRatio", "fr", 0)), output(boolean("flippedNormal", "fn", false))});
  shadingType(h, "gammaCorrect", fourCC("RGAM"), MFn::kGammaCorrect, "node",
              {float3("value", "v", 0, 0, 0), float3("gamma", "g", 1, 1, 1), output(float3("outValue", "o", 0, 0, 0))});
  // The two interpolation enums are separate objects because each becomes the child of a different
  // compound, and a child has room for only one parent link.
  AttrPtr valueInterp = makeEnum("value_Interp", "vli", {{"None", 0}, {"Linear", 1}, {"Smooth", 2}, {"Spline", 3}}, 1);
  AttrPtr colorInterp = makeEnum("color_Interp", "cli", {{"None", 0}, {"Linear", 1}, {"Smooth", 2}, {"Spline", 3}}, 1);
  // The defaults map 0 to 1 onto 0 to 1. The value and colour curves are arrays of points, each
  // with a position, a value and its own interpolation, and one input drives both outValue and
  // outColor.
  shadingType(h, "remapValue", fourCC("RRMV"), MFn::kRemapValue, "node",
              {flt("inputValue", "i", 0), flt("inputMin", "imn", 0), flt("inputMax", "imx", 1),
               flt("outputMin", "omn", 0), flt("outputMax", "omx", 1),
               arrayOf(makeCompound("value", "vl", {flt("value_Position", "vlp", 0), flt("value_FloatValue", "vlfv", 0),
                                                    valueInterp})),
               arrayOf(makeCompound("color", "cl", {flt("color_Position", "clp", 0),
                                                    color("color_Color", "clc", 0, 0, 0), colorInterp})),
               output(flt("outValue", "ov", 0)), output(color("outColor", "oc", 0, 0, 0))});

  // Uses defineType directly and sets the id on the result, because a node that only records links
  // has no outputs to dirty. The texture links form an array; the shading group and material are
  // single.
  defineType(h, "materialInfo", MFn::kMaterialInfo, "node",
             {makeMessage("shadingGroup", "sg"), makeMessage("material", "m"), arrayOf(makeMessage("texture", "t")),
              makeNumeric("textureChannel", "tc", MFnNumericData::kShort, 0), makeMessage("texturePlug", "tp")})
      ->id = MTypeId(fourCC("MINF"));
}

}  // namespace

// Materials come first because they define shadingDependNode, the parent of texture2d. The
// utilities derive from "node", which has to exist before any of the three runs.
void registerShadingTypes(Host& h) {
  registerMaterials(h);
  registerTextures(h);
  registerUtilities(h);
}

// Returns false for a plug that is not its own, leaving out untouched, so the caller can tell an
// answer from a refusal. True means out holds the value.
bool shadingCompute(Host& h, const PlugRef& p, Datum& out) {
  // The file texture's name pattern is its file name (no frame or tile
  // tokens are expanded).
  if (!p.node || !p.attr || p.attr->name != "computedFileTextureNamePattern" || !nodeIsA(p.node, "file")) return false;
  // The handle is kept in a local because the plug below stores only a bare pointer to the
  // attribute.
  AttrPtr name = p.node->findAttribute("fileTextureName");
  if (!name) return false;
  PlugRef source;
  source.node = p.node;
  source.attr = name.get();
  // Clears numbers and objects left in out by an earlier use, so that only the string is set on
  // return.
  out = Datum();
  out.str = readDatum(h, source).str;
  return true;
}

}  // namespace detail
}  // namespace mayahost
