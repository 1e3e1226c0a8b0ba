#pragma once
// What MObject handles hold: nodes, attributes, data objects and plug-ins.
// Internal to the host library.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <maya/MFn.h>
#include <maya/MFnData.h>
#include <maya/MFnNumericData.h>
#include <maya/MObject.h>
#include <maya/MTypeId.h>
#include <maya/MUuid.h>

#include "internal/Kinds.h"

class MPxNode;

namespace mayahost {
namespace detail {

struct ObjectData : std::enable_shared_from_this<ObjectData> {
  virtual ~ObjectData() = default;
  virtual MFn::Type apiType() const = 0;
  virtual bool hasFn(MFn::Type t) const { return fnIsA(apiType(), t); }
};

// ---------------------------------------------------------------------------
// Attributes

enum class AttrKind { Numeric, Enum, Typed, Matrix, Message, Compound, Generic };

// The unit of a numeric attribute's values: an angle is stored in radians
// and a distance in centimetres (what the API reads); MEL and scene files
// speak the scene's UI unit (currentUnit) for angles.
enum class AttrUnit { None, Angle, Distance };

struct AttributeData : ObjectData {
  AttrKind kind = AttrKind::Numeric;
  std::string name;
  std::string shortName;
  std::string niceName;
  int numericType = MFnNumericData::kInvalid;  // numeric: the kind (k3Float for a compound numeric)
  int dataType = MFnData::kInvalid;            // typed: the data kind
  bool matrixIsFloat = false;                  // matrix attribute: float or double
  bool usedAsColor = false;
  bool usedAsFilename = false;
  AttrUnit unit = AttrUnit::None;

  // Flags.
  bool keyable = false;
  bool storable = true;
  bool readable = true;
  bool writable = true;
  bool hidden = false;
  bool connectable = true;
  bool channelBox = false;
  bool internal = false;
  bool cached = true;
  bool array = false;
  bool usesArrayDataBuilder = false;
  bool indexMatters = true;
  bool affectsAppearance = false;
  bool affectsWorldSpace = false;
  bool worldSpace = false;
  bool renderSource = false;
  int disconnectBehavior = 2;  // kNothing

  // Values.
  double defaultNum = 0;
  std::string defaultString;
  std::vector<double> defaultNums;  // typed matrix or array defaults
  MObject defaultData;
  bool hasMin = false, hasMax = false, hasSoftMin = false, hasSoftMax = false;
  double minValue = 0, maxValue = 0, softMinValue = 0, softMaxValue = 0;
  std::vector<std::pair<std::string, short>> enumFields;

  std::vector<std::shared_ptr<AttributeData>> children;
  AttributeData* parent = nullptr;
  bool added = false;  // belongs to a node type or a node
  std::string keptType;  // a kept attribute's data type as a file named it ("nurbsCurve")

  MFn::Type apiType() const override;
  bool isLeaf() const { return children.empty(); }
  // Number of array attributes from the root down to this one, itself included.
  int arrayDepth() const;
  bool matches(const std::string& n) const { return n == name || n == shortName; }
  // The root of this attribute's tree.
  const AttributeData* root() const;
};
using AttrPtr = std::shared_ptr<AttributeData>;

AttrPtr attrOf(const MObject& object);

// ---------------------------------------------------------------------------
// Data objects (MFnStringData::create and the like).

struct DataObject : ObjectData {
  MFn::Type kind = MFn::kData;
  int numericType = MFnNumericData::kInvalid;
  std::string str;
  std::vector<std::string> strs;
  std::vector<double> nums;  // matrices (16), arrays, numeric compounds
  std::vector<int> ints;         // component indices
  std::vector<MObject> objects;  // a component list's components
  std::vector<int> counts;       // a mesh's vertices per polygon (its points are in nums)
  std::vector<int> connects;     // a mesh's polygon vertex lists
  std::shared_ptr<void> payload;  // geometry kept by other parts of the host
  MFn::Type apiType() const override { return kind; }
};

// ---------------------------------------------------------------------------
// Node types and nodes

typedef void* (*CreatorFn)();
typedef int (*InitializeFn)();  // returns an MStatus code

struct NodeTypeData {
  std::string name;
  MTypeId id;
  int pxType = 0;  // MPxNode::Type for plug-in types
  MFn::Type apiType = MFn::kDependencyNode;
  // Every kind that nodes of the type answer hasFn for: the apiType's kind
  // chain and the parent type's kinds.
  std::vector<MFn::Type> kinds;
  void* (*creator)() = nullptr;
  std::vector<AttrPtr> attrs;  // static attributes, inherited ones first
  std::multimap<const AttributeData*, const AttributeData*> affects;  // input -> output
  std::string classification;
  std::string plugin;  // the registering plug-in's name, "" when built in
  bool isDag = false;
  bool isShape = false;
  bool abstractType = false;
  // A type of a plug-in that is not here (testing::defineGenericNodeType):
  // its nodes keep typed attributes from scene files.
  bool generic = false;
  std::string parentType;
};
using TypePtr = std::shared_ptr<NodeTypeData>;

// Fills the type's kinds from its apiType and its parent type (null for a
// root type). A type whose apiType is kDependencyNode or kUnknown and whose
// name is one of the host's own types gets that type's kind first.
void setTypeKinds(NodeTypeData& type, const NodeTypeData* parent);

// A stored plug value: whichever of the fields the attribute's kind uses.
struct Datum {
  double num = 0;
  std::string str;
  std::vector<std::string> strs;
  std::vector<double> nums;
  MObject obj;
};

using PlugKey = std::pair<const AttributeData*, std::vector<int>>;

struct MeshComponentStore;

struct NodeData : ObjectData {
  std::string name;
  TypePtr type;
  MUuid uuid;
  bool alive = true;
  bool locked = false;
  std::vector<AttrPtr> extraAttrs;  // kept from a type that went away (unknown nodes)
  std::vector<AttrPtr> dynamicAttrs;
  std::map<PlugKey, Datum> values;
  std::set<PlugKey> lockedPlugs;
  // Per-plug keyable and channel-box states set by setAttr -k and -cb.
  std::map<PlugKey, bool> keyablePlugs;
  std::map<PlugKey, bool> channelBoxPlugs;
  // Attribute aliases (alias, plug path without the node), in the order set.
  std::vector<std::pair<std::string, std::string>> aliases;
  std::string referenceNode;  // the reference node it was read through, "" for the scene's own
  bool indexedAsDg = false;      // counted among the dependency node names
  unsigned long long edits = 0;  // values written, for caches of what is built from them
  MObject meshCache;             // a mesh shape's output built from its components
  unsigned long long meshCacheEdits = 0;
  std::vector<double> meshCacheKey;  // a creation node's: the values its mesh was built from
  std::shared_ptr<MeshComponentStore> components;  // a mesh shape's components read in bulk
  MPxNode* user = nullptr;  // the plug-in's own object
  std::string formerType;   // what an unknown node was
  int creationIndex = 0;

  // DAG.
  std::vector<std::weak_ptr<NodeData>> parents;
  std::vector<std::shared_ptr<NodeData>> children;

  ~NodeData() override;
  MFn::Type apiType() const override { return type ? type->apiType : MFn::kInvalid; }
  bool hasFn(MFn::Type t) const override;

  // Every attribute of the node, static then dynamic, roots and children.
  std::vector<AttrPtr> allAttributes() const;
  // The number of allAttributes and the one at an index, without building
  // the list (null past the end).
  size_t attributeCount() const;
  AttrPtr attributeAt(size_t index) const;
  // Root attributes in order.
  std::vector<AttrPtr> rootAttributes() const;
  AttrPtr findAttribute(const std::string& name) const;
  bool ownsAttribute(const AttributeData* a) const;
};
using NodePtr = std::shared_ptr<NodeData>;

NodePtr nodeOf(const MObject& object);  // null when not a node

// ---------------------------------------------------------------------------
// Plug-ins

struct PluginData : ObjectData {
  std::string name;
  std::string path;
  std::string vendor;
  std::string version;
  std::string apiVersion;
  MFn::Type apiType() const override { return MFn::kPlugin; }
};

}  // namespace detail
}  // namespace mayahost
