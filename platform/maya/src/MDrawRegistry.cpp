/*
 * Keeps the creators of viewport overrides in one list shared through the host's UI state, each
 * tagged with the kind of override it makes. The public calls differ just in the kind they pass to
 * a common add or remove. An entry is identified by kind, classification and registrant together,
 * so deregistering needs the same strings as registering. Removing an entry also releases the
 * overrides its creator has made.
 */
#include <maya/MDrawRegistry.h>

#include "internal/Ui.h"
#include "internal/Viewport.h"

using namespace mayahost::detail;

namespace MHWRender {

namespace {

MStatus add(const char* kind, const MString& classification, const MString& registrant, void* creator) {
  if (classification.isEmpty() || !creator) return MS::kFailure;
  auto& entries = ui().drawOverrides;
  // A second registration with the same kind, classification and registrant fails, even with a
  // different creator. The same classification under another registrant is accepted.
  for (const auto& d : entries)
    if (d.entry.kind == kind && d.entry.classification == classification.str() &&
        d.entry.registrant == registrant.str())
      return MS::kFailure;
  DrawOverrideRec rec;
  rec.entry.kind = kind;
  rec.entry.classification = classification.str();
  rec.entry.registrant = registrant.str();
  // The owning plug-in is worked out from the creator's address, so callers don't pass it.
  rec.entry.plugin = registeringPlugin(host(), creator);
  rec.creator = creator;
  entries.push_back(rec);
  return MS::kSuccess;
}

MStatus remove(const char* kind, const MString& classification, const MString& registrant) {
  auto& entries = ui().drawOverrides;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->entry.kind != kind || it->entry.classification != classification.str() ||
        it->entry.registrant != registrant.str())
      continue;
    // Viewport 2.0 deletes the overrides of a creator that goes.
    if (it->entry.kind == std::string("geometry"))
      releaseOverridesOf(it->creator);
    else
      releaseShadingOverridesOf(it->creator);
    entries.erase(it);
    // Erasing can invalidate the iterator, so the loop ends here. Since add refuses duplicates,
    // there is no second match to look for.
    return MS::kSuccess;
  }
  return MS::kFailure;
}

}  // namespace

MStatus MDrawRegistry::registerGeometryOverrideCreator(const MString& drawDbClassification,
                                                       const MString& registrantId, GeometryOverrideCreator creator) {
  // The creator types differ, so each is stored as a void pointer. The kind string is what tells
  // which function type to cast back to, and it must match the one used in the deregister call.
  return add("geometry", drawDbClassification, registrantId, reinterpret_cast<void*>(creator));
}

MStatus MDrawRegistry::deregisterGeometryOverrideCreator(const MString& drawDbClassification,
                                                         const MString& registrantId) {
  return remove("geometry", drawDbClassification, registrantId);
}

MStatus MDrawRegistry::registerSurfaceShadingNodeOverrideCreator(const MString& drawDbClassification,
                                                                 const MString& registrantId,
                                                                 SurfaceShadingNodeOverrideCreator creator) {
  // This kind is separate from "shading", so the same classification and registrant can be
  // registered once under each.
  return add("surfaceShading", drawDbClassification, registrantId, reinterpret_cast<void*>(creator));
}

MStatus MDrawRegistry::deregisterSurfaceShadingNodeOverrideCreator(const MString& drawDbClassification,
                                                                   const MString& registrantId) {
  return remove("surfaceShading", drawDbClassification, registrantId);
}

MStatus MDrawRegistry::registerShadingNodeOverrideCreator(const MString& drawDbClassification,
                                                          const MString& registrantId,
                                                          ShadingNodeOverrideCreator creator) {
  return add("shading", drawDbClassification, registrantId, reinterpret_cast<void*>(creator));
}

MStatus MDrawRegistry::deregisterShadingNodeOverrideCreator(const MString& drawDbClassification,
                                                            const MString& registrantId) {
  // Fails when nothing matches, so deregistering twice reports kFailure the second time.
  return remove("shading", drawDbClassification, registrantId);
}

}  // namespace MHWRender
