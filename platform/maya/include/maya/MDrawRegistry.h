#pragma once
// Viewport 2.0's table of draw overrides: which override object draws the
// nodes of a draw classification ("drawdb/geometry/..." for geometry,
// "drawdb/shader/..." for shading nodes). Each entry is keyed by the draw
// classification and the registrant's id.

#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

namespace MHWRender {

class MPxGeometryOverride;
class MPxSurfaceShadingNodeOverride;
class MPxShadingNodeOverride;

class OPENMAYA_EXPORT MDrawRegistry {
 public:
  typedef MPxGeometryOverride* (*GeometryOverrideCreator)(const MObject& obj);
  typedef MPxSurfaceShadingNodeOverride* (*SurfaceShadingNodeOverrideCreator)(const MObject& obj);
  typedef MPxShadingNodeOverride* (*ShadingNodeOverrideCreator)(const MObject& obj);

  // Registration fails (kFailure) for an empty classification, a null
  // creator or a classification and registrant already registered for that
  // kind; deregistration fails when there is no such entry.
  static MStatus registerGeometryOverrideCreator(const MString& drawDbClassification, const MString& registrantId,
                                                 GeometryOverrideCreator creator);
  static MStatus deregisterGeometryOverrideCreator(const MString& drawDbClassification,
                                                   const MString& registrantId);
  static MStatus registerSurfaceShadingNodeOverrideCreator(const MString& drawDbClassification,
                                                           const MString& registrantId,
                                                           SurfaceShadingNodeOverrideCreator creator);
  static MStatus deregisterSurfaceShadingNodeOverrideCreator(const MString& drawDbClassification,
                                                             const MString& registrantId);
  static MStatus registerShadingNodeOverrideCreator(const MString& drawDbClassification,
                                                    const MString& registrantId, ShadingNodeOverrideCreator creator);
  static MStatus deregisterShadingNodeOverrideCreator(const MString& drawDbClassification,
                                                      const MString& registrantId);
};

}  // namespace MHWRender
