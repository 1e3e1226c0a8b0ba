/*
 * Reads and changes the names and flags of the attribute that the handle in MFnBase refers to.
 * Getters return the value itself and report failure only through the optional status pointer,
 * whereas setters return the status directly. The attribute kinds (numeric fields, enums,
 * matrices, compounds) derive from this class, so their flags are set through these same methods
 * once create has made the attribute.
 */
#pragma once
// Function set of attributes: names and flags.

#include <maya/MFnBase.h>
#include <maya/MFnData.h>
#include <maya/MString.h>

class OPENMAYA_EXPORT MFnAttribute : public MFnBase {
 public:
  enum DisconnectBehavior { kDelete, kReset, kNothing };

  MFnAttribute() = default;
  MFnAttribute(const MObject& object, MStatus* status = nullptr);
  // There is no compatible override in this class, so the test from MFnBase applies to a plain
  // MFnAttribute.
  MFn::Type type() const override { return MFn::kAttribute; }

  MString name(MStatus* status = nullptr) const;
  MString shortName(MStatus* status = nullptr) const;
  MString niceName(MStatus* status = nullptr) const;
  MObject parent(MStatus* status = nullptr) const;
  // Takes a kind of data, not a kind of object. The two enums share names but not numbers:
  // MFnData::kMesh is 14 and MFn::kMesh is 23, and C++ does not convert one to the other
  // implicitly.
  bool accepts(MFnData::Type type, MStatus* status = nullptr) const;

  bool isKeyable(MStatus* status = nullptr) const;
  bool isStorable(MStatus* status = nullptr) const;
  bool isReadable(MStatus* status = nullptr) const;
  bool isWritable(MStatus* status = nullptr) const;
  bool isHidden(MStatus* status = nullptr) const;
  bool isConnectable(MStatus* status = nullptr) const;
  bool isChannelBoxFlagSet(MStatus* status = nullptr) const;
  bool isInternal(MStatus* status = nullptr) const;
  bool isCached(MStatus* status = nullptr) const;
  bool isArray(MStatus* status = nullptr) const;
  bool isUsedAsColor(MStatus* status = nullptr) const;
  bool isUsedAsFilename(MStatus* status = nullptr) const;
  bool usesArrayDataBuilder(MStatus* status = nullptr) const;
  bool isIndexMatters(MStatus* status = nullptr) const;
  bool isAffectsAppearance(MStatus* status = nullptr) const;
  bool isAffectsWorldSpace(MStatus* status = nullptr) const;
  bool isWorldSpace(MStatus* status = nullptr) const;
  bool isRenderSource(MStatus* status = nullptr) const;
  DisconnectBehavior disconnectBehavior(MStatus* status = nullptr) const;

  MStatus setKeyable(bool state);
  MStatus setStorable(bool state);
  MStatus setReadable(bool state);
  MStatus setWritable(bool state);
  MStatus setHidden(bool state);
  MStatus setConnectable(bool state);
  // The matching getter is isChannelBoxFlagSet, a separate flag from isKeyable.
  MStatus setChannelBox(bool state);
  MStatus setInternal(bool state);
  MStatus setCached(bool state);
  MStatus setArray(bool state);
  MStatus setUsedAsColor(bool state);
  MStatus setUsedAsFilename(bool state);
  MStatus setUsesArrayDataBuilder(bool state);
  MStatus setIndexMatters(bool state);
  MStatus setAffectsAppearance(bool state);
  MStatus setAffectsWorldSpace(bool state);
  MStatus setWorldSpace(bool state);
  MStatus setRenderSource(bool state);
  MStatus setDisconnectBehavior(DisconnectBehavior behavior);
  MStatus setNiceNameOverride(const MString& localizedName);
};
