#include <maya/MObject.h>

#include <map>

#include "internal/ObjectData.h"

MObject MObject::kNullObj;

bool MObject::isNull() const { return !d_; }

MFn::Type MObject::apiType() const { return d_ ? d_->apiType() : MFn::kInvalid; }

bool MObject::hasFn(MFn::Type type) const { return d_ && d_->hasFn(type); }

const char* MObject::apiTypeStr() const { return mayahost::detail::fnName(apiType()); }

namespace mayahost {
namespace detail {

namespace {

const std::map<MFn::Type, MFn::Type>& parents() {
  static const std::map<MFn::Type, MFn::Type> p = {
      {MFn::kNamedObject, MFn::kBase},
      {MFn::kDependencyNode, MFn::kNamedObject},
      {MFn::kNetwork, MFn::kDependencyNode},
      {MFn::kScript, MFn::kDependencyNode},
      {MFn::kUnknown, MFn::kDependencyNode},
      {MFn::kPluginDependNode, MFn::kDependencyNode},
      {MFn::kSet, MFn::kDependencyNode},
      {MFn::kShadingEngine, MFn::kSet},
      {MFn::kTime, MFn::kDependencyNode},
      {MFn::kRenderLayer, MFn::kDependencyNode},
      {MFn::kDisplayLayer, MFn::kDependencyNode},
      {MFn::kDagNode, MFn::kDependencyNode},
      {MFn::kWorld, MFn::kDagNode},
      {MFn::kTransform, MFn::kDagNode},
      {MFn::kPluginTransformNode, MFn::kTransform},
      {MFn::kJoint, MFn::kTransform},
      {MFn::kShape, MFn::kDagNode},
      {MFn::kCamera, MFn::kShape},
      {MFn::kLocator, MFn::kShape},
      {MFn::kPluginLocatorNode, MFn::kLocator},
      {MFn::kPluginShape, MFn::kShape},
      {MFn::kSurface, MFn::kShape},
      {MFn::kMesh, MFn::kSurface},
      {MFn::kNurbsSurface, MFn::kSurface},
      {MFn::kSubdiv, MFn::kSurface},
      {MFn::kLight, MFn::kShape},
      {MFn::kAmbientLight, MFn::kLight},
      {MFn::kNonAmbientLight, MFn::kLight},
      {MFn::kDirectionalLight, MFn::kNonAmbientLight},
      {MFn::kPointLight, MFn::kNonAmbientLight},
      {MFn::kSpotLight, MFn::kNonAmbientLight},
      {MFn::kAreaLight, MFn::kNonAmbientLight},
      {MFn::kVolumeLight, MFn::kPointLight},
      {MFn::kAttribute, MFn::kBase},
      {MFn::kNumericAttribute, MFn::kAttribute},
      {MFn::kEnumAttribute, MFn::kAttribute},
      {MFn::kTypedAttribute, MFn::kAttribute},
      {MFn::kMatrixAttribute, MFn::kAttribute},
      {MFn::kMessageAttribute, MFn::kAttribute},
      {MFn::kCompoundAttribute, MFn::kAttribute},
      {MFn::kGenericAttribute, MFn::kAttribute},
      {MFn::kLightDataAttribute, MFn::kAttribute},
      {MFn::kUnitAttribute, MFn::kAttribute},
      {MFn::kData, MFn::kBase},
      {MFn::kNumericData, MFn::kData},
      {MFn::kStringData, MFn::kData},
      {MFn::kStringArrayData, MFn::kData},
      {MFn::kMatrixData, MFn::kData},
      {MFn::kMeshData, MFn::kData},
      {MFn::kIntArrayData, MFn::kData},
      {MFn::kDoubleArrayData, MFn::kData},
      {MFn::kFloatArrayData, MFn::kData},
      {MFn::kPointArrayData, MFn::kData},
      {MFn::kVectorArrayData, MFn::kData},
      {MFn::kComponentListData, MFn::kData},
      {MFn::kNurbsSurfaceData, MFn::kData},
      {MFn::kComponent, MFn::kBase},
      {MFn::kSingleIndexedComponent, MFn::kComponent},
      {MFn::kMeshPolygonComponent, MFn::kSingleIndexedComponent},
      {MFn::kMeshVertComponent, MFn::kSingleIndexedComponent},
      {MFn::kPlugin, MFn::kBase},
  };
  return p;
}

}  // namespace

bool fnIsA(MFn::Type actual, MFn::Type query) {
  if (actual == MFn::kInvalid) return false;
  const auto& p = parents();
  for (MFn::Type t = actual;;) {
    if (t == query) return true;
    auto it = p.find(t);
    if (it == p.end()) return false;
    t = it->second;
  }
}

const char* fnName(MFn::Type type) {
  switch (type) {
    case MFn::kInvalid: return "kInvalid";
    case MFn::kBase: return "kBase";
    case MFn::kNamedObject: return "kNamedObject";
    case MFn::kDependencyNode: return "kDependencyNode";
    case MFn::kNetwork: return "kNetwork";
    case MFn::kScript: return "kScript";
    case MFn::kUnknown: return "kUnknown";
    case MFn::kPluginDependNode: return "kPluginDependNode";
    case MFn::kShadingEngine: return "kShadingEngine";
    case MFn::kSet: return "kSet";
    case MFn::kDagNode: return "kDagNode";
    case MFn::kTransform: return "kTransform";
    case MFn::kShape: return "kShape";
    case MFn::kCamera: return "kCamera";
    case MFn::kLocator: return "kLocator";
    case MFn::kPluginLocatorNode: return "kPluginLocatorNode";
    case MFn::kPluginShape: return "kPluginShape";
    case MFn::kMesh: return "kMesh";
    case MFn::kLight: return "kLight";
    case MFn::kWorld: return "kWorld";
    case MFn::kAttribute: return "kAttribute";
    case MFn::kNumericAttribute: return "kNumericAttribute";
    case MFn::kEnumAttribute: return "kEnumAttribute";
    case MFn::kTypedAttribute: return "kTypedAttribute";
    case MFn::kMatrixAttribute: return "kMatrixAttribute";
    case MFn::kMessageAttribute: return "kMessageAttribute";
    case MFn::kCompoundAttribute: return "kCompoundAttribute";
    case MFn::kData: return "kData";
    case MFn::kStringData: return "kStringData";
    case MFn::kMatrixData: return "kMatrixData";
    case MFn::kMeshData: return "kMeshData";
    case MFn::kPlugin: return "kPlugin";
    default: return "kUnknownType";
  }
}

AttrPtr attrOf(const MObject& object) {
  if (!object.data() || !object.data()->hasFn(MFn::kAttribute)) return nullptr;
  return std::static_pointer_cast<AttributeData>(object.data());
}

NodePtr nodeOf(const MObject& object) {
  if (!object.data() || !object.data()->hasFn(MFn::kDependencyNode)) return nullptr;
  return std::static_pointer_cast<NodeData>(object.data());
}

}  // namespace detail
}  // namespace mayahost
