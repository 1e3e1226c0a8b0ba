/*
 * Gives one flat list of kinds shared by object handles and function sets, so that the type() of a
 * set such as MFnAreaLight can be compared with an object's kind. The grouping by comments is for
 * reading only; the enum itself records no relation between, say, kLight and kSpotLight.
 */
#pragma once
// Kinds of host objects, as MObject::apiType answers them and function sets
// test them with hasFn.

class MFn {
 public:
  // Values count up from kInvalid = 0, so inserting an entry renumbers those after it, and code
  // built against the old numbers must be rebuilt.
  enum Type {
    kInvalid = 0,
    kBase,
    kNamedObject,
    // Dependency nodes.
    kDependencyNode,
    kNetwork,
    kScript,
    kUnknown,
    kPluginDependNode,
    kShadingEngine,
    kSet,
    kTime,
    kRenderLayer,
    kDisplayLayer,
    // DAG nodes.
    kDagNode,
    kTransform,
    kPluginTransformNode,
    kJoint,
    kShape,
    kCamera,
    kLocator,
    kPluginLocatorNode,
    kPluginShape,
    kSurface,
    kMesh,
    kNurbsSurface,
    kSubdiv,
    kLight,
    kAmbientLight,
    kNonAmbientLight,
    kDirectionalLight,
    kPointLight,
    kSpotLight,
    kAreaLight,
    kVolumeLight,
    kWorld,
    // Attributes.
    kAttribute,
    kNumericAttribute,
    kEnumAttribute,
    kTypedAttribute,
    kMatrixAttribute,
    kMessageAttribute,
    kCompoundAttribute,
    kGenericAttribute,
    kLightDataAttribute,
    kUnitAttribute,
    // Data.
    kData,
    kNumericData,
    kStringData,
    kStringArrayData,
    kMatrixData,
    kMeshData,
    kIntArrayData,
    kDoubleArrayData,
    kFloatArrayData,
    kPointArrayData,
    kVectorArrayData,
    kComponentListData,
    kNurbsSurfaceData,
    // Components.
    kComponent,
    kSingleIndexedComponent,
    kMeshPolygonComponent,
    kMeshVertComponent,
    // Other.
    kPlugin,
    // An end marker, one above the last kind.
    kLast
  };
};
