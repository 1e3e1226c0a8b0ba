#pragma once
// Base of a plug-in node type. The host makes one object per node through
// the type's creator; static attributes are added in the type's initialize.

#include <memory>

#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>
#include <maya/MTypes.h>

class MPlug;
class MDataBlock;
class MDataHandle;
class MPlugArray;

class OPENMAYA_EXPORT MPxNode {
 public:
  enum Type {
    kDependNode,
    kLocatorNode,
    kDeformerNode,
    kManipContainer,
    kSurfaceShape,
    kFieldNode,
    kEmitterNode,
    kSpringNode,
    kIkSolverNode,
    kHardwareShader,
    kHwShaderNode,
    kTransformNode,
    kObjectSet,
    kFluidEmitterNode,
    kImagePlaneNode,
    kParticleAttributeMapperNode,
    kCameraSetNode,
    kConstraintNode,
    kManipulatorNode,
    kMotionPathNode,
    kClientDeviceNode,
    kThreadedDeviceNode,
    kAssembly,
    kSkinCluster,
    kGeometryFilter,
    kBlendShape,
    kLast
  };
  enum SchedulingType { kParallel, kSerial, kGloballySerial, kUntrusted, kDefaultScheduling };

  MPxNode();
  virtual ~MPxNode();

  virtual void postConstructor();
  // Computes an output plug from the data block. kUnknownParameter: not
  // handled here (the stored value stands).
  virtual MStatus compute(const MPlug& plug, MDataBlock& dataBlock);
  virtual Type type() const;
  virtual MStatus connectionMade(const MPlug& plug, const MPlug& otherPlug, bool asSrc);
  virtual MStatus connectionBroken(const MPlug& plug, const MPlug& otherPlug, bool asSrc);
  virtual SchedulingType schedulingType() const;
  // Asked for each storable plug while a scene file is written. kSuccess
  // means isSaving decides whether the plug's value is written;
  // kUnknownParameter (the default) leaves it to the host, which writes the
  // values that are set, as they stand after this call.
  virtual MStatus shouldSave(const MPlug& plug, bool& isSaving);

  MObject thisMObject() const;
  MTypeId typeId() const;
  MString typeName() const;
  MString name() const;
  void setMPSafe(bool flag) { mpSafe_ = flag; }
  bool isMPSafe() const { return mpSafe_; }
  MStatus setExistWithoutInConnections(bool flag);
  MStatus setExistWithoutOutConnections(bool flag);

  // In a type's initialize: adds a static attribute, declares that a change
  // of one attribute affects another.
  static MStatus addAttribute(const MObject& attribute);
  static MStatus attributeAffects(const MObject& whenChanges, const MObject& isAffected);
  static MStatus inheritAttributesFrom(const MString& parentClassName);

  // The attributes every node has.
  static MObject message;
  static MObject isHistoricallyInteresting;
  static MObject caching;
  static MObject state;
  static MObject frozen;

  // The host binds the object to its node before postConstructor.
  void bindToNode(const MObject& node);

 private:
  std::weak_ptr<mayahost::detail::ObjectData> self_;
  bool mpSafe_ = false;
};
