#pragma once
// Registers one of the plug-in's node types from its row of the registration
// table, under the stand-in plug-in object "TolvanePelorin" that a small
// host plug-in module provides (loaded on first use). Test fixtures use it
// to get real node types without loading the whole plug-in.

#include <string>

#include <gtest/gtest.h>

#include <maya/MDrawRegistry.h>
#include <maya/MFnPlugin.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>
#include <mayahost/Session.h>

#include "shell/Registrations.h"

// withSwatchSuffix: the classification names the swatch renderer, as outside
// batch mode.
inline bool registerNodeTypeFromTable(const char* typeName, const char* hostPlugin, bool withGeometryOverride,
                                      bool withSwatchSuffix = false) {
  if (MFnPlugin::findPlugin("TolvanePelorin").isNull()) {
    std::string error;
    if (!mayahost::Session::current().loadPlugin(hostPlugin, &error)) {
      ADD_FAILURE() << "cannot load the host plug-in: " << error;
      return false;
    }
  }
  const NodeTypeRegistration* row = findNodeTypeRegistration(typeName);
  if (!row) {
    ADD_FAILURE() << "no registration row for " << typeName;
    return false;
  }
  MObject plugin = MFnPlugin::findPlugin("TolvanePelorin");
  MFnPlugin fn(plugin);
  NodeClassifications classifications;
  if (withSwatchSuffix) classifications.appendSwatchSuffix();
  const MString classification = classifications.of(*row);
  MStatus status = fn.registerNode(row->typeName, MTypeId(row->typeId), row->creator, row->initialize, row->kind,
                                   classification.isEmpty() ? nullptr : &classification);
  if (!status) {
    ADD_FAILURE() << "cannot register " << typeName;
    return false;
  }
  if (withGeometryOverride && row->geometryOverride) {
    const DrawClassification* draw = drawClassificationOf(typeName);
    if (!draw || !MHWRender::MDrawRegistry::registerGeometryOverrideCreator(draw->classification,
                                                                          draw->registrantId, row->geometryOverride)) {
      ADD_FAILURE() << "cannot register the geometry override of " << typeName;
      return false;
    }
  }
  return true;
}
