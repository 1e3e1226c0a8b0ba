/*
 * Turns a node's attribute table into live attributes in three passes: create them, add them, then
 * declare which ones affect the output. createAttribute picks the function set for an entry's type
 * and stores the new object through the entry's handle, from which the later passes read it back.
 * A separate helper reads an integer setting and falls back to 0.
 */
#include "nodes/ValueNodeAttributes.h"

#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>

#include "shell/MayaStatus.h"

namespace Galvor {

namespace {

bool hasDefaults(const ValueAttribute& spec) {
  return spec.defaults[0] != 0.0f || spec.defaults[1] != 0.0f || spec.defaults[2] != 0.0f;
}

// The role, then what the table adds to it, on a freshly created attribute.
void finish(MFnAttribute& fn, const ValueAttribute& spec) {
  // The role is applied first so that the legacy flags below have the last word on storing,
  // caching and hiding.
  applyAttributeRole(fn, spec.role);
  if (spec.usedAsFilename) fn.setUsedAsFilename(true);
  if (spec.legacy) {
    fn.setCached(false);
    fn.setStorable(false);
    fn.setHidden(true);
  }
}

void createAttribute(const ValueAttribute& spec, const char* source) {
  switch (spec.type) {
    case ValueAttributeType::Float:
    case ValueAttributeType::Float2:
    case ValueAttributeType::Float3: {
      MFnNumericAttribute fn;
      // Only the first default reaches create for these types, whatever the other two entries
      // hold.
      const MFnNumericData::Type type = spec.type == ValueAttributeType::Float2   ? MFnNumericData::k2Float
                                        : spec.type == ValueAttributeType::Float3 ? MFnNumericData::k3Float
                                                                                  : MFnNumericData::kFloat;
      *spec.handle = fn.create(spec.name, spec.shortName, type, spec.defaults[0]);
      // The range comes right after creation; its statuses are not examined.
      if (spec.softRange) {
        fn.setSoftMin(spec.softMin);
        fn.setSoftMax(spec.softMax);
      }
      finish(fn, spec);
      break;
    }
    case ValueAttributeType::Color:
    case ValueAttributeType::Point: {
      MFnNumericAttribute fn;
      *spec.handle = spec.type == ValueAttributeType::Color ? fn.createColor(spec.name, spec.shortName)
                                                            : fn.createPoint(spec.name, spec.shortName);
      finish(fn, spec);
      // createColor and createPoint take no default and start at zero, so an all-zero table entry
      // needs no further call.
      if (hasDefaults(spec))
        MARLOX_CHECK_MSTATUS(fn.setDefault(spec.defaults[0], spec.defaults[1], spec.defaults[2]), source);
      break;
    }
    case ValueAttributeType::Enum: {
      MFnEnumAttribute fn;
      *spec.handle = fn.create(spec.name, spec.shortName, static_cast<short>(spec.defaults[0]));
      // The default given to create is a field's value, not its position in the list, so it can be
      // passed before the fields exist.
      for (const ValueEnumField& field : spec.fields) fn.addField(field.name, field.value);
      finish(fn, spec);
      break;
    }
    case ValueAttributeType::String: {
      MFnTypedAttribute fn;
      *spec.handle = fn.create(spec.name, spec.shortName, MFnData::kString);
      finish(fn, spec);
      break;
    }
  }
}

}  // namespace

void addValueNodeAttributes(const std::vector<ValueAttribute>& attributes, const MObject& output,
                            AddAttributeFunction add, AttributeAffectsFunction affects, const char* source) {
  // The passes must stay separate: an input can be declared to affect the output only once both
  // are on the node, wherever the output stands in the table. As output is a reference, it also
  // sees a handle that this first pass fills.
  for (const ValueAttribute& spec : attributes) createAttribute(spec, source);
  for (const ValueAttribute& spec : attributes) MARLOX_CHECK_MSTATUS(add(*spec.handle), source);
  for (const ValueAttribute& spec : attributes)
    if (spec.role != AttributeRole::Output) MARLOX_CHECK_MSTATUS(affects(*spec.handle, output), source);
}

int readIntegerSetting(const MObject& node, const MObject& attribute) {
  const MPlug plug(node, attribute);
  // A caller cannot tell a stored 0 from a failed read, so 0 has to be an acceptable setting.
  if (plug.isNull()) return 0;
  MStatus status;
  const int value = plug.asInt(&status);
  return status ? value : 0;
}

}  // namespace Galvor
