// The kind table: what each MFn kind derives from, as the host's hasFn
// answers through its type hierarchy, and the host's names of node types
// that have a kind of their own.

#include "internal/Kinds.h"

#include <map>
#include <utility>

namespace mayahost {
namespace detail {

namespace {

// One link of the kind hierarchy. A row names only its direct parent, and longer ancestry comes
// from following parents row by row, so moving a kind moves everything below it as well.
struct KindRow {
  // Should be unique in the table. rowsByKind keeps the first row for a kind and ignores later
  // ones, while allKinds would list both.
  MFn::Type kind;
  // A parent needs a row of its own. If it has none, the walk stops there, and the kind no longer
  // counts as a kBase or anything else above the gap.
  MFn::Type parent;  // kInvalid for the root
  // The enumerator's spelling, handed out by fnName. It plays no part in the hierarchy walk.
  const char* name;
};

// Rows in the order of MFn's enumerators; only the parent links carry
// meaning.
const KindRow kKindRows[] = {
    {MFn::kBase, MFn::kInvalid, "kBase"},
    {MFn::kNamedObject, MFn::kBase, "kNamedObject"},
    {MFn::kDependencyNode, MFn::kNamedObject, "kDependencyNode"},
    {MFn::kAddDoubleLinear, MFn::kDependencyNode, "kAddDoubleLinear"},
    {MFn::kAnimCurve, MFn::kDependencyNode, "kAnimCurve"},
    {MFn::kAnimCurveTimeToAngular, MFn::kAnimCurve, "kAnimCurveTimeToAngular"},
    {MFn::kAnimCurveTimeToDistance, MFn::kAnimCurve, "kAnimCurveTimeToDistance"},
    {MFn::kAnimCurveTimeToTime, MFn::kAnimCurve, "kAnimCurveTimeToTime"},
    {MFn::kAnimCurveTimeToUnitless, MFn::kAnimCurve, "kAnimCurveTimeToUnitless"},
    {MFn::kAnimCurveUnitlessToAngular, MFn::kAnimCurve, "kAnimCurveUnitlessToAngular"},
    {MFn::kAnimCurveUnitlessToDistance, MFn::kAnimCurve, "kAnimCurveUnitlessToDistance"},
    {MFn::kAnimCurveUnitlessToTime, MFn::kAnimCurve, "kAnimCurveUnitlessToTime"},
    {MFn::kAnimCurveUnitlessToUnitless, MFn::kAnimCurve, "kAnimCurveUnitlessToUnitless"},
    {MFn::kBlend, MFn::kDependencyNode, "kBlend"},
    {MFn::kBlendColors, MFn::kBlend, "kBlendColors"},
    {MFn::kBump, MFn::kDependencyNode, "kBump"},
    {MFn::kBump3d, MFn::kDependencyNode, "kBump3d"},
    {MFn::kCondition, MFn::kDependencyNode, "kCondition"},
    {MFn::kDagNode, MFn::kDependencyNode, "kDagNode"},
    {MFn::kTransform, MFn::kDagNode, "kTransform"},
    {MFn::kJoint, MFn::kTransform, "kJoint"},
    {MFn::kShape, MFn::kDagNode, "kShape"},
    {MFn::kCamera, MFn::kShape, "kCamera"},
    {MFn::kLocator, MFn::kShape, "kLocator"},
    {MFn::kSurface, MFn::kShape, "kSurface"},
    {MFn::kNurbsSurface, MFn::kSurface, "kNurbsSurface"},
    {MFn::kMesh, MFn::kSurface, "kMesh"},
    {MFn::kLight, MFn::kShape, "kLight"},
    {MFn::kAmbientLight, MFn::kLight, "kAmbientLight"},
    {MFn::kNonAmbientLight, MFn::kLight, "kNonAmbientLight"},
    {MFn::kAreaLight, MFn::kNonExtendedLight, "kAreaLight"},
    {MFn::kNonExtendedLight, MFn::kNonAmbientLight, "kNonExtendedLight"},
    {MFn::kDirectionalLight, MFn::kNonExtendedLight, "kDirectionalLight"},
    {MFn::kPointLight, MFn::kNonExtendedLight, "kPointLight"},
    {MFn::kSpotLight, MFn::kNonExtendedLight, "kSpotLight"},
    {MFn::kUnknownDag, MFn::kDagNode, "kUnknownDag"},
    {MFn::kUnknownTransform, MFn::kTransform, "kUnknownTransform"},
    {MFn::kShadingEngine, MFn::kSet, "kShadingEngine"},
    {MFn::kGammaCorrect, MFn::kDependencyNode, "kGammaCorrect"},
    {MFn::kHsvToRgb, MFn::kDependencyNode, "kHsvToRgb"},
    {MFn::kImagePlane, MFn::kShape, "kImagePlane"},
    {MFn::kLambert, MFn::kDependencyNode, "kLambert"},
    {MFn::kReflect, MFn::kLambert, "kReflect"},
    {MFn::kBlinn, MFn::kReflect, "kBlinn"},
    {MFn::kPhong, MFn::kReflect, "kPhong"},
    {MFn::kPhongExplorer, MFn::kReflect, "kPhongExplorer"},
    {MFn::kLayeredShader, MFn::kDependencyNode, "kLayeredShader"},
    {MFn::kLuminance, MFn::kDependencyNode, "kLuminance"},
    {MFn::kMaterialInfo, MFn::kDependencyNode, "kMaterialInfo"},
    {MFn::kMultiplyDivide, MFn::kDependencyNode, "kMultiplyDivide"},
    {MFn::kPlace2dTexture, MFn::kDependencyNode, "kPlace2dTexture"},
    {MFn::kPlace3dTexture, MFn::kDependencyNode, "kPlace3dTexture"},
    {MFn::kPluginDependNode, MFn::kDependencyNode, "kPluginDependNode"},
    {MFn::kPluginLocatorNode, MFn::kLocator, "kPluginLocatorNode"},
    {MFn::kPlusMinusAverage, MFn::kDependencyNode, "kPlusMinusAverage"},
    {MFn::kReverse, MFn::kDependencyNode, "kReverse"},
    {MFn::kSamplerInfo, MFn::kDependencyNode, "kSamplerInfo"},
    {MFn::kSet, MFn::kDependencyNode, "kSet"},
    {MFn::kRgbToHsv, MFn::kDependencyNode, "kRgbToHsv"},
    {MFn::kSurfaceShader, MFn::kDependencyNode, "kSurfaceShader"},
    {MFn::kTexture2d, MFn::kDependencyNode, "kTexture2d"},
    {MFn::kBulge, MFn::kTexture2d, "kBulge"},
    {MFn::kChecker, MFn::kTexture2d, "kChecker"},
    {MFn::kCloth, MFn::kTexture2d, "kCloth"},
    {MFn::kFileTexture, MFn::kTexture2d, "kFileTexture"},
    {MFn::kFractal, MFn::kTexture2d, "kFractal"},
    {MFn::kGrid, MFn::kTexture2d, "kGrid"},
    {MFn::kMountain, MFn::kTexture2d, "kMountain"},
    {MFn::kRamp, MFn::kTexture2d, "kRamp"},
    {MFn::kStencil, MFn::kTexture2d, "kStencil"},
    {MFn::kWater, MFn::kTexture2d, "kWater"},
    {MFn::kTexture3d, MFn::kDependencyNode, "kTexture3d"},
    {MFn::kTime, MFn::kDependencyNode, "kTime"},
    {MFn::kUnknown, MFn::kDependencyNode, "kUnknown"},
    {MFn::kVectorProduct, MFn::kDependencyNode, "kVectorProduct"},
    {MFn::kComponent, MFn::kBase, "kComponent"},
    {MFn::kSingleIndexedComponent, MFn::kComponent, "kSingleIndexedComponent"},
    {MFn::kMeshPolygonComponent, MFn::kSingleIndexedComponent, "kMeshPolygonComponent"},
    {MFn::kMeshEdgeComponent, MFn::kSingleIndexedComponent, "kMeshEdgeComponent"},
    {MFn::kMeshVertComponent, MFn::kSingleIndexedComponent, "kMeshVertComponent"},
    {MFn::kAttribute, MFn::kBase, "kAttribute"},
    {MFn::kNumericAttribute, MFn::kAttribute, "kNumericAttribute"},
    {MFn::kCompoundAttribute, MFn::kAttribute, "kCompoundAttribute"},
    {MFn::kEnumAttribute, MFn::kAttribute, "kEnumAttribute"},
    {MFn::kGenericAttribute, MFn::kAttribute, "kGenericAttribute"},
    {MFn::kWorld, MFn::kDagNode, "kWorld"},
    {MFn::kLightDataAttribute, MFn::kAttribute, "kLightDataAttribute"},
    {MFn::kMatrixAttribute, MFn::kAttribute, "kMatrixAttribute"},
    {MFn::kMessageAttribute, MFn::kAttribute, "kMessageAttribute"},
    {MFn::kTypedAttribute, MFn::kAttribute, "kTypedAttribute"},
    {MFn::kUnitAttribute, MFn::kAttribute, "kUnitAttribute"},
    {MFn::kData, MFn::kBase, "kData"},
    {MFn::kComponentListData, MFn::kData, "kComponentListData"},
    {MFn::kDoubleArrayData, MFn::kData, "kDoubleArrayData"},
    {MFn::kIntArrayData, MFn::kData, "kIntArrayData"},
    {MFn::kMatrixData, MFn::kData, "kMatrixData"},
    {MFn::kMeshData, MFn::kData, "kMeshData"},
    {MFn::kNumericData, MFn::kData, "kNumericData"},
    {MFn::kNurbsSurfaceData, MFn::kData, "kNurbsSurfaceData"},
    {MFn::kPointArrayData, MFn::kData, "kPointArrayData"},
    {MFn::kStringArrayData, MFn::kData, "kStringArrayData"},
    {MFn::kStringData, MFn::kData, "kStringData"},
    {MFn::kVectorArrayData, MFn::kData, "kVectorArrayData"},
    {MFn::kPlugin, MFn::kBase, "kPlugin"},
    {MFn::kAnisotropy, MFn::kReflect, "kAnisotropy"},
    {MFn::kScript, MFn::kDependencyNode, "kScript"},
    {MFn::kSubdiv, MFn::kSurface, "kSubdiv"},
    {MFn::kPluginShape, MFn::kShape, "kPluginShape"},
    {MFn::kDisplayLayer, MFn::kDependencyNode, "kDisplayLayer"},
    {MFn::kDisplayLayerManager, MFn::kDependencyNode, "kDisplayLayerManager"},
    {MFn::kMultDoubleLinear, MFn::kDependencyNode, "kMultDoubleLinear"},
    {MFn::kRenderLayer, MFn::kDependencyNode, "kRenderLayer"},
    {MFn::kRenderLayerManager, MFn::kDependencyNode, "kRenderLayerManager"},
    {MFn::kNoise, MFn::kTexture2d, "kNoise"},
    {MFn::kPluginHwShaderNode, MFn::kDependencyNode, "kPluginHwShaderNode"},
    {MFn::kRampShader, MFn::kDependencyNode, "kRampShader"},
    {MFn::kVolumeLight, MFn::kPointLight, "kVolumeLight"},
    {MFn::kPluginHardwareShader, MFn::kDependencyNode, "kPluginHardwareShader"},
    {MFn::kPluginTransformNode, MFn::kTransform, "kPluginTransformNode"},
    {MFn::kPluginObjectSet, MFn::kSet, "kPluginObjectSet"},
    {MFn::kRemapValue, MFn::kDependencyNode, "kRemapValue"},
    {MFn::kRemapColor, MFn::kDependencyNode, "kRemapColor"},
    {MFn::kRemapHsv, MFn::kDependencyNode, "kRemapHsv"},
    {MFn::kClamp, MFn::kDependencyNode, "kClamp"},
    {MFn::kContrast, MFn::kDependencyNode, "kContrast"},
    {MFn::kFloatArrayData, MFn::kData, "kFloatArrayData"},
    {MFn::kNetwork, MFn::kDependencyNode, "kNetwork"},
};

// Index from a kind to its row, so that each step up the hierarchy is a map lookup and not a scan
// of the table. kInvalid has no row, and that is what ends a walk: the parent of kBase is looked
// up, not found, and the loop stops.
const std::map<MFn::Type, const KindRow*>& rowsByKind() {
  // Built on the first call, so it also works when asked during another file's static
  // initialisation. C++ makes other threads wait while one builds it, and it is only read
  // afterwards.
  static const std::map<MFn::Type, const KindRow*> rows = [] {
    std::map<MFn::Type, const KindRow*> m;
    // The map points into kKindRows and copies nothing. The array has static storage, so the
    // pointers stay good for the whole run.
    for (const KindRow& r : kKindRows) m.emplace(r.kind, &r);
    return m;
  }();
  return rows;
}

// Host node types whose kind is their own rather than their parent type's.
const std::map<std::string, MFn::Type>& nodeTypeKinds() {
  // Keys are matched exactly, including case, and often differ from the kind's name: "file" is
  // kFileTexture, "phongE" is kPhongExplorer and "objectSet" is kSet. Grouping kinds such as
  // kSurface, kLight and kReflect have no entry. A kind added here needs a row in kKindRows too,
  // or fnIsA answers false for it whatever is asked.
  static const std::map<std::string, MFn::Type> kinds = {
      {"addDoubleLinear", MFn::kAddDoubleLinear},
      {"ambientLight", MFn::kAmbientLight},
      {"animCurveTA", MFn::kAnimCurveTimeToAngular},
      {"animCurveTL", MFn::kAnimCurveTimeToDistance},
      {"animCurveTT", MFn::kAnimCurveTimeToTime},
      {"animCurveTU", MFn::kAnimCurveTimeToUnitless},
      {"animCurveUA", MFn::kAnimCurveUnitlessToAngular},
      {"animCurveUL", MFn::kAnimCurveUnitlessToDistance},
      {"animCurveUT", MFn::kAnimCurveUnitlessToTime},
      {"animCurveUU", MFn::kAnimCurveUnitlessToUnitless},
      {"anisotropic", MFn::kAnisotropy},
      {"areaLight", MFn::kAreaLight},
      {"blendColors", MFn::kBlendColors},
      {"blinn", MFn::kBlinn},
      {"bulge", MFn::kBulge},
      {"bump2d", MFn::kBump},
      {"bump3d", MFn::kBump3d},
      {"camera", MFn::kCamera},
      {"checker", MFn::kChecker},
      {"clamp", MFn::kClamp},
      {"cloth", MFn::kCloth},
      {"condition", MFn::kCondition},
      {"contrast", MFn::kContrast},
      {"dagNode", MFn::kDagNode},
      {"directionalLight", MFn::kDirectionalLight},
      {"displayLayer", MFn::kDisplayLayer},
      {"displayLayerManager", MFn::kDisplayLayerManager},
      {"file", MFn::kFileTexture},
      {"fractal", MFn::kFractal},
      {"gammaCorrect", MFn::kGammaCorrect},
      {"grid", MFn::kGrid},
      {"hsvToRgb", MFn::kHsvToRgb},
      {"imagePlane", MFn::kImagePlane},
      {"joint", MFn::kJoint},
      {"lambert", MFn::kLambert},
      {"layeredShader", MFn::kLayeredShader},
      {"locator", MFn::kLocator},
      {"luminance", MFn::kLuminance},
      {"materialInfo", MFn::kMaterialInfo},
      {"mesh", MFn::kMesh},
      {"mountain", MFn::kMountain},
      {"multDoubleLinear", MFn::kMultDoubleLinear},
      {"multiplyDivide", MFn::kMultiplyDivide},
      {"network", MFn::kNetwork},
      {"node", MFn::kDependencyNode},
      {"noise", MFn::kNoise},
      {"nurbsSurface", MFn::kNurbsSurface},
      {"objectSet", MFn::kSet},
      {"phong", MFn::kPhong},
      {"phongE", MFn::kPhongExplorer},
      {"place2dTexture", MFn::kPlace2dTexture},
      {"place3dTexture", MFn::kPlace3dTexture},
      {"plusMinusAverage", MFn::kPlusMinusAverage},
      {"pointLight", MFn::kPointLight},
      {"ramp", MFn::kRamp},
      {"rampShader", MFn::kRampShader},
      {"remapColor", MFn::kRemapColor},
      {"remapHsv", MFn::kRemapHsv},
      {"remapValue", MFn::kRemapValue},
      {"renderLayer", MFn::kRenderLayer},
      {"renderLayerManager", MFn::kRenderLayerManager},
      {"reverse", MFn::kReverse},
      {"rgbToHsv", MFn::kRgbToHsv},
      {"samplerInfo", MFn::kSamplerInfo},
      {"script", MFn::kScript},
      {"shadingEngine", MFn::kShadingEngine},
      {"shape", MFn::kShape},
      {"spotLight", MFn::kSpotLight},
      {"stencil", MFn::kStencil},
      {"subdiv", MFn::kSubdiv},
      {"surfaceShader", MFn::kSurfaceShader},
      {"time", MFn::kTime},
      {"transform", MFn::kTransform},
      {"unknown", MFn::kUnknown},
      {"unknownDag", MFn::kUnknownDag},
      {"unknownTransform", MFn::kUnknownTransform},
      {"vectorProduct", MFn::kVectorProduct},
      {"volumeLight", MFn::kVolumeLight},
      {"water", MFn::kWater},
  };
  return kinds;
}

}  // namespace

// Lists a kind and its ancestors, nearest first. kBlinn gives kBlinn, kReflect, kLambert,
// kDependencyNode, kNamedObject, kBase. A kind without a row, kInvalid included, gives an empty
// list.
std::vector<MFn::Type> kindChain(MFn::Type type) {
  std::vector<MFn::Type> chain;
  const auto& rows = rowsByKind();
  // The lookup of the parent is the step upwards, and a parent without a row ends the loop.
  for (auto it = rows.find(type); it != rows.end(); it = rows.find(it->second->parent)) {
    chain.push_back(it->first);
    // A chain without a loop visits each row at most once, so it cannot hold more entries than the
    // table has rows. A result longer than the table therefore proves a loop, and stopping here
    // keeps the vector from growing without end.
    if (chain.size() > rows.size()) break;  // a loop in the table; the kind test catches it
  }
  return chain;
}

// True when query is actual itself or one of its ancestors. fnIsA(kMesh, kShape) visits kMesh,
// kSurface and kShape and is true at the third; fnIsA(kShape, kMesh) climbs to kBase without a
// match and is false. It must agree with kindChain, which follows the same links.
bool fnIsA(MFn::Type actual, MFn::Type query) {
  // kInvalid is no kind at all, so it matches nothing, not even itself. This matters because
  // kInvalid also serves as the parent of the root.
  if (actual == MFn::kInvalid || query == MFn::kInvalid) return false;
  // The chain walked in place: hasFn is asked often.
  const auto& rows = rowsByKind();
  // Counts visited rows so that a loop in the table cannot hang the query. The bound is one above
  // the number of rows, so it never cuts short a chain without a loop.
  std::size_t steps = 0;
  // The end test comes first, so the count rises only for rows that exist. The parent is looked up
  // only after the current kind has failed to match.
  for (auto it = rows.find(actual); it != rows.end() && steps++ <= rows.size(); it = rows.find(it->second->parent))
    if (it->first == query) return true;
  // Also reached when actual has no row; such a kind is not even itself here.
  return false;
}

// The strings are literals, so the pointer stays valid for the whole run and the caller must not
// free it. It is never null.
const char* fnName(MFn::Type type) {
  // Needs its own case, since kInvalid has no row and would otherwise come out as "kUnknownType".
  if (type == MFn::kInvalid) return "kInvalid";
  const auto& rows = rowsByKind();
  auto it = rows.find(type);
  // "kUnknownType" marks a kind missing from the table. It is not the same as "kUnknown", which is
  // the name of a real kind with its own row.
  return it == rows.end() ? "kUnknownType" : it->second->name;
}

// Every kind that has a row, in table order and without kInvalid. It suits checks that go over the
// whole table, such as looking for a kindChain that does not end in kBase.
std::vector<MFn::Type> allKinds() {
  std::vector<MFn::Type> kinds;
  // Reads the array and not the map, which keeps the table's order; the map would sort by
  // enumerator value.
  for (const KindRow& r : kKindRows) kinds.push_back(r.kind);
  return kinds;
}

// Maps a node type's name to its own kind, without looking at parent types.
MFn::Type kindOfNodeType(const std::string& typeName) {
  const auto& kinds = nodeTypeKinds();
  auto it = kinds.find(typeName);
  // kInvalid means that the name has no entry, not that the node type does not exist. A caller
  // wanting a kind for such a type has to ask again with the parent type's name. Passing the
  // kInvalid on to fnIsA simply gives false.
  return it == kinds.end() ? MFn::kInvalid : it->second;
}

}  // namespace detail
}  // namespace mayahost
