/*
 * Creates dependency nodes by type name or type id and gives access to their names, attributes and
 * plugs. An attribute describes a slot of the node, while a plug from findPlug stands for that
 * slot on this particular node, so values and connections are reached through plugs. After a
 * successful create or setObject, the other methods work on the node held in the inherited handle.
 */
#pragma once
// Function set of dependency nodes: creation, names, type, attributes, plugs.

#include <maya/MFnBase.h>
#include <maya/MPlug.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>
#include <maya/MUuid.h>

// Forward declarations are enough here because both classes appear only as a pointer or reference;
// code that uses them needs their headers.
class MPxNode;
class MPlugArray;

class OPENMAYA_EXPORT MFnDependencyNode : public MFnBase {
 public:
  // Counts from 1, so no class equals 0 and kInvalidAttr is 4. Compare with kInvalidAttr rather
  // than testing the result as a boolean.
  enum MAttrClass { kLocalDynamicAttr = 1, kNormalAttr, kExtensionAttr, kInvalidAttr };

  MFnDependencyNode() = default;
  MFnDependencyNode(const MObject& object, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kDependencyNode; }

  MObject create(const MString& typeName, MStatus* status = nullptr);
  MObject create(const MString& typeName, const MString& name, MStatus* status = nullptr);
  MObject create(const MTypeId& typeId, MStatus* status = nullptr);
  MObject create(const MTypeId& typeId, const MString& name, MStatus* status = nullptr);

  MString name(MStatus* status = nullptr) const;
  // Simply forwards to name(), so both give the same text and status.
  MString absoluteName(MStatus* status = nullptr) const { return name(status); }
  // Returns a string rather than a status, so pass the status pointer to learn whether the
  // renaming worked.
  MString setName(const MString& name, bool createNamespace = false, MStatus* status = nullptr);
  MString typeName(MStatus* status = nullptr) const;
  MTypeId typeId(MStatus* status = nullptr) const;
  MUuid uuid(MStatus* status = nullptr) const;
  MStatus setUuid(const MUuid& uuid);
  MString pluginName(MStatus* status = nullptr) const;

  MPlug findPlug(const MString& attrName, bool wantNetworkedPlug, MStatus* status = nullptr) const;
  // Chosen when the second argument is an MStatus pointer; a bool there selects the form with
  // wantNetworkedPlug.
  MPlug findPlug(const MString& attrName, MStatus* status = nullptr) const;
  MPlug findPlug(const MObject& attribute, bool wantNetworkedPlug, MStatus* status = nullptr) const;
  MPlug findPlug(const MObject& attribute, MStatus* status = nullptr) const;

  // Attributes, static then dynamic, children included.
  unsigned int attributeCount(MStatus* status = nullptr) const;
  // Valid indices run from 0 to attributeCount() - 1. Adding or removing a dynamic attribute
  // changes that count, so read it again afterwards.
  MObject attribute(unsigned int index, MStatus* status = nullptr) const;
  MObject attribute(const MString& attrName, MStatus* status = nullptr) const;
  bool hasAttribute(const MString& attrName, MStatus* status = nullptr) const;
  MAttrClass attributeClass(const MObject& attribute, MStatus* status = nullptr) const;
  // Dynamic attributes.
  MStatus addAttribute(const MObject& attribute);
  MStatus removeAttribute(const MObject& attribute);

  MStatus getConnections(MPlugArray& plugs) const;
  // The plug-in's own object of a plug-in node (null for built-in nodes).
  MPxNode* userNode(MStatus* status = nullptr) const;
  // This answer and those of isShared and hasUniqueName are constants; they look at no node and do
  // not write status.
  bool isFromReferencedFile(MStatus* status = nullptr) const { return false; }
  bool isShared(MStatus* status = nullptr) const { return false; }
  bool isDefaultNode(MStatus* status = nullptr) const;
  bool isLocked(MStatus* status = nullptr) const;
  MStatus setLocked(bool locked);
  bool hasUniqueName(MStatus* status = nullptr) const { return true; }
  bool canBeWritten(MStatus* status = nullptr) const;
  MStatus setDoNotWrite(bool flag);

  // Static and keyed by type name, so it needs no node or function set.
  static MString classification(const MString& nodeTypeName);

 protected:
  bool compatible(const MObject& object) const override;
};
