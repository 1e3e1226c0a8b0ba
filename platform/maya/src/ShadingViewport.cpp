/*
 * Simulates how the viewport draws a shading node through its plug-in override, and reports the
 * outcome as a ShadingDraw. A draw finds or creates the node's record, compares the node's
 * attribute values with those of the last draw to decide whether the fragment must be rebuilt,
 * then feeds the mapped values to the shader and lets the override adjust it. Records live in one
 * function-local static list shared by drawing and releasing, so an override object survives from
 * draw to draw until its creator is released or the list is cleared. The shader must be built
 * before values can be fed to it, because feeding goes through the mappings that the build
 * resolves.
 */
#include <mayahost/ShadingViewport.h>

#include <memory>

#include <maya/MAttributeParameterMapping.h>
#include <maya/MDrawRegistry.h>
#include <maya/MFn.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MPxShadingNodeOverride.h>
#include <maya/MPxSurfaceShadingNodeOverride.h>
#include <maya/MSelectionList.h>
#include <maya/MShaderInstance.h>

#include "internal/Ui.h"
#include "internal/Viewport.h"

using namespace mayahost::detail;
using namespace MHWRender;

namespace {

struct FragmentParameter {
  // Serves both as the shader parameter's name and as the attribute name that a default mapping
  // looks for on the node.
  const char* name;
  std::vector<float> defaults;
};

struct Fragment {
  std::vector<FragmentParameter> parameters;
  std::vector<const char*> outputs;  // the first is the default output
};

// The host's shade fragments that shading node overrides may name, with
// their parameters (colours three floats, scalars one) and defaults, and
// their outputs.
const Fragment* fragmentNamed(const std::string& fragment) {
  // Built on the first call and kept for the life of the program, so the pointers handed out below
  // stay valid.
  static const std::map<std::string, Fragment> fragments = {
      {"mayaBlinnSurface",
       {{{"color", {0.5f, 0.5f, 0.5f}},
         {"transparency", {0, 0, 0}},
         {"ambientColor", {0, 0, 0}},
         {"incandescence", {0, 0, 0}},
         {"diffuse", {0.8f}},
         {"translucence", {0}},
         {"eccentricity", {0.3f}},
         {"specularRollOff", {0.7f}},
         {"specularColor", {0.5f, 0.5f, 0.5f}},
         {"reflectivity", {0.5f}},
         {"reflectedColor", {0, 0, 0}},
         {"normalCamera", {0, 0, 1}}},
        {"outColor"}}},
      {"mayaAnisotropicSurface",
       {{{"color", {0.5f, 0.5f, 0.5f}},
         {"transparency", {0, 0, 0}},
         {"ambientColor", {0, 0, 0}},
         {"incandescence", {0, 0, 0}},
         {"diffuse", {0.8f}},
         {"translucence", {0}},
         {"specularColor", {0.5f, 0.5f, 0.5f}},
         {"reflectivity", {0.5f}},
         {"reflectedColor", {0, 0, 0}},
         {"angle", {0}},
         {"spreadX", {13}},
         {"spreadY", {3}},
         {"roughness", {0.7f}},
         {"fresnelRefractiveIndex", {6}},
         {"normalCamera", {0, 0, 1}}},
        {"outColor"}}},
      {"mayaBlendColors", {{{"color1", {1, 0, 0}}, {"color2", {0, 0, 1}}, {"blender", {0.5f}}}, {"output"}}},
      // The surface sample's geometry: no parameters, only outputs.
      {"mayaSamplerInfo",
       {{},
        {"pointCamera", "pointObj", "pointWorld", "normalCamera", "uvCoord", "rayDirection", "tangentUCamera",
         "tangentVCamera", "flippedNormal", "facingRatio"}}},
  };
  auto it = fragments.find(fragment);
  return it == fragments.end() ? nullptr : &it->second;
}

// What the viewport keeps for one node between draws. Members are destroyed in reverse order, so
// the shader goes before the override object.
struct OverrideRec {
  MObject node;
  // Identifies the records to drop when this creator is released.
  void* creator = nullptr;
  // True when the creator was registered for surface shading; the downcast in
  // drawShadingNodeOverride depends on it.
  bool surface = false;
  std::unique_ptr<MPxShadingNodeOverride> object;
  std::unique_ptr<MShaderInstance> shader;
  MAttributeParameterMappingList mappings;
  std::string fragment;
  int builds = 0;
  // Values seen at the last draw that got as far as comparing them; the next draw looks for
  // differences from these.
  std::map<std::string, std::vector<double>> snapshot;  // by attribute
};

// Adding or erasing a record can move the others, so a pointer into this list must be taken again
// after either.
std::vector<OverrideRec>& overrides() {
  static std::vector<OverrideRec> list;
  return list;
}

// The shading creator of the first drawdb part of a classification that has
// one, and whether it makes a surface override.
void* creatorFor(const std::string& classification, bool& surface) {
  size_t start = 0;
  // The bound is inclusive so that the step past the last part ends the loop: for "a:b", of size
  // 3, start runs 0, 2, 4. An empty classification is still tried once, as an empty part.
  while (start <= classification.size()) {
    size_t end = classification.find(':', start);
    if (end == std::string::npos) end = classification.size();
    const std::string part = classification.substr(start, end - start);
    for (const auto& d : ui().drawOverrides)
      if ((d.entry.kind == "surfaceShading" || d.entry.kind == "shading") && d.entry.classification == part) {
        surface = d.entry.kind == "surfaceShading";
        return d.creator;
      }
    start = end + 1;
  }
  return nullptr;
}

// The value of a top-level attribute's plug, for change detection: its
// numbers (a compound's children), or a string's characters.
std::vector<double> valueOf(const MPlug& plug) {
  std::vector<double> v;
  // An array gives an empty value, so edits to its elements do not count as a change.
  if (plug.isArray()) return v;
  if (plug.isCompound()) {
    // Compounds nested inside this one are left out; only the direct numeric children are read.
    for (unsigned i = 0; i < plug.numChildren(); ++i)
      if (!plug.child(i).isCompound()) v.push_back(plug.child(i).asDouble());
    return v;
  }
  const MObject attribute = plug.attribute();
  // Message attributes carry no data to compare, so they return before the numeric read below.
  if (attribute.apiType() == MFn::kMessageAttribute) return v;
  if (attribute.apiType() == MFn::kTypedAttribute) {
    // One number per character lets text share the numeric comparison: "ab" becomes 97, 98.
    const std::string text = plug.asString().str();
    for (char c : text) v.push_back(static_cast<double>(c));
    return v;
  }
  v.push_back(plug.asDouble());
  return v;
}

std::map<std::string, std::vector<double>> snapshotOf(const MObject& node) {
  std::map<std::string, std::vector<double>> snapshot;
  MFnDependencyNode fn(node);
  for (unsigned i = 0; i < fn.attributeCount(); ++i) {
    const MPlug plug(node, fn.attribute(i));
    // A child's value is already part of its parent compound's entry.
    if (plug.isChild()) continue;
    // The key is the long attribute name without the node name, which lets drawShadingNodeOverride
    // pass it back to findPlug.
    snapshot[plug.partialName(false, false, false, false, true, true).str()] = valueOf(plug);
  }
  return snapshot;
}

// Builds the fragment's shader and mappings; false when the host has no
// such fragment.
bool build(OverrideRec& rec) {
  // Asked again at each build, so an override may switch to another fragment when it requests a
  // rebuild.
  rec.fragment = rec.object->fragmentName().str();
  const Fragment* fragment = fragmentNamed(rec.fragment);
  // The old shader goes before the lookup result is tested. After a failure the record has no
  // shader, which makes the next draw try to build again.
  rec.shader.reset();
  rec.mappings.clear();
  if (!fragment) return false;
  const std::vector<FragmentParameter>* parameters = &fragment->parameters;
  rec.shader = std::make_unique<MShaderInstance>(MString(rec.fragment.c_str()));
  // Parameters are declared with their defaults first, so one that no attribute feeds still has a
  // value.
  for (const FragmentParameter& p : *parameters) rec.shader->declareParameter(p.name, p.defaults);
  // The override's own mappings come first. The loop below adds a same-name mapping only for a
  // parameter still unmapped whose name is also an attribute of the node.
  rec.object->getCustomMappings(rec.mappings);
  MFnDependencyNode fn(rec.node);
  for (const FragmentParameter& p : *parameters)
    if (!rec.mappings.findByParameterName(p.name) && fn.hasAttribute(p.name))
      rec.mappings.append(MAttributeParameterMapping(p.name, p.name, true, true));
  // One fragment: no parameter needs a new name.
  for (unsigned i = 0; i < rec.mappings.length(); ++i) {
    // A mapping whose parameter the fragment does not declare is given no resolved name here, and
    // feed skips mappings without one.
    MAttributeParameterMapping* m = rec.mappings.at(i);
    bool known = false;
    for (const FragmentParameter& p : *parameters) known = known || m->parameterName() == p.name;
    if (known) m->setResolvedParameterName(m->parameterName());
  }
  // Counts successful builds only, since a missing fragment returns earlier.
  ++rec.builds;
  return true;
}

// Sets each mapped attribute's value on its parameter.
void feed(OverrideRec& rec) {
  MFnDependencyNode fn(rec.node);
  for (unsigned i = 0; i < rec.mappings.length(); ++i) {
    const MAttributeParameterMapping* m = rec.mappings.at(i);
    // A mapping may name no attribute, in which case the override itself is left to set the
    // parameter in updateShader.
    if (m->attributeName().isEmpty() || m->resolvedParameterName().isEmpty()) continue;
    MStatus status;
    const MPlug plug = fn.findPlug(m->attributeName(), true, &status);
    if (!status || plug.isNull()) continue;
    if (plug.isCompound()) {
      // Unused components stay zero: a three-child colour fills v[0] to v[2] and leaves v[3] at 0.
      float v[4] = {0, 0, 0, 0};
      for (unsigned c = 0; c < plug.numChildren() && c < 4; ++c) v[c] = plug.child(c).asFloat();
      rec.shader->setParameter(m->resolvedParameterName(), v);
    } else {
      rec.shader->setParameter(m->resolvedParameterName(), plug.asFloat());
    }
  }
}

// The connections out of the node, each with the fragment output that the
// override feeds it from: its answer, or the fragment's first output for an
// empty one; empty when the fragment has no such output.
std::vector<mayahost::ShadingConnection> connectionsOutOf(OverrideRec& rec) {
  std::vector<mayahost::ShadingConnection> result;
  const Fragment* fragment = fragmentNamed(rec.fragment);
  MFnDependencyNode fn(rec.node);
  for (unsigned i = 0; i < fn.attributeCount(); ++i) {
    const MPlug source(rec.node, fn.attribute(i));
    // Only the array plug itself is passed over here; connections from its elements are not
    // listed.
    if (source.isArray()) continue;
    MPlugArray destinations;
    // The flags ask for plugs fed by this one, not for the plug that feeds it.
    if (!source.connectedTo(destinations, false, true)) continue;
    for (unsigned d = 0; d < destinations.length(); ++d) {
      std::string output = rec.object->outputForConnection(source, destinations[d]).str();
      if (output.empty() && fragment && !fragment->outputs.empty()) output = fragment->outputs.front();
      bool known = false;
      if (fragment)
        for (const char* o : fragment->outputs) known = known || output == o;
      // The connection is listed even when the output is unknown; the empty name is what tells the
      // caller so.
      result.push_back({source.name().str(), destinations[d].name().str(), known ? output : std::string()});
    }
  }
  return result;
}

}  // namespace

namespace mayahost {

namespace detail {
// Destroys the override objects made by one creator and keeps the rest. Erasing already yields the
// next position, so the iterator advances by itself only when a record is kept.
void releaseShadingOverridesOf(void* creator) {
  auto& all = overrides();
  for (auto it = all.begin(); it != all.end();)
    it = it->creator == creator ? all.erase(it) : it + 1;
}
void resetShadingViewport() { overrides().clear(); }
}  // namespace detail

// The result points into this object's own mappings, so it lasts only as long as they stay
// unchanged; null when nothing maps the parameter.
const ShadingMapping* ShadingDraw::mapping(const std::string& parameter) const {
  for (const auto& m : mappings)
    if (m.parameter == parameter) return &m;
  return nullptr;
}

// An unknown name gives an empty vector.
std::vector<float> ShadingDraw::parameter(const std::string& name) const {
  auto it = parameters.find(name);
  return it == parameters.end() ? std::vector<float>() : it->second;
}

// Draws one node and returns what happened. Each early return leaves drawn at its initial value,
// so a caller can tell a refused draw from a completed one.
ShadingDraw drawShadingNodeOverride(const std::string& nodeName) {
  ShadingDraw result;
  MObject node;
  MSelectionList list;
  if (!list.add(MString(nodeName.c_str())) || !list.getDependNode(0, node) || node.isNull()) return result;
  auto& all = overrides();
  OverrideRec* rec = nullptr;
  for (auto& o : all)
    if (o.node == node) rec = &o;
  if (!rec) {
    bool surface = false;
    void* creator = creatorFor(MFnDependencyNode::classification(MFnDependencyNode(node).typeName()).str(), surface);
    if (!creator) return result;
    // Filled in locally and stored only once the object exists, so a creator that returns null
    // leaves no record behind and is asked again at the next draw.
    OverrideRec fresh;
    fresh.node = node;
    fresh.creator = creator;
    fresh.surface = surface;
    if (surface)
      fresh.object.reset(reinterpret_cast<MDrawRegistry::SurfaceShadingNodeOverrideCreator>(creator)(node));
    else
      fresh.object.reset(reinterpret_cast<MDrawRegistry::ShadingNodeOverrideCreator>(creator)(node));
    if (!fresh.object) return result;
    all.push_back(std::move(fresh));
    // Taken after push_back, which may have moved the whole list.
    rec = &all.back();
  }
  MPxShadingNodeOverride& o = *rec->object;
  result.builds = rec->builds;
  // The supported APIs are a bit mask; an override without the OpenGL bit is kept but not drawn.
  if (!(o.supportedDrawAPIs() & kOpenGL)) return result;

  // A first draw builds; a later one when a changed attribute asks for it.
  const auto snapshot = snapshotOf(node);
  // Without a shader there is nothing to reuse, so the override is not asked about changes at all.
  bool rebuild = !rec->shader;
  if (!rebuild) {
    MFnDependencyNode fn(node);
    for (const auto& [name, value] : snapshot) {
      auto before = rec->snapshot.find(name);
      // An attribute missing from the earlier snapshot counts as changed.
      if (before != rec->snapshot.end() && before->second == value) continue;
      MStatus status;
      const MPlug plug = fn.findPlug(MString(name.c_str()), false, &status);
      // The first changed attribute that asks for a rebuild settles it; the remaining ones are not
      // offered to the override.
      if (status && o.valueChangeRequiresFragmentRebuild(&plug)) {
        rebuild = true;
        break;
      }
    }
  }
  // Stored whether or not a rebuild follows, so the same change is not reported twice.
  rec->snapshot = snapshot;
  if (rebuild) {
    if (!build(*rec)) return result;
    result.rebuilt = true;
  }
  if (!rec->shader) return result;

  // The order matters: updateDG may change values on the node, feed then reads them into the
  // shader, and updateShader comes last so that the override's own settings win over the mapped
  // ones.
  o.updateDG();
  feed(*rec);
  o.updateShader(*rec->shader, rec->mappings);

  result.drawn = true;
  result.builds = rec->builds;
  result.surface = rec->surface;
  result.fragment = rec->fragment;
  result.drawApis = o.supportedDrawAPIs();
  result.allowConnections = o.allowConnections();
  for (unsigned i = 0; i < rec->mappings.length(); ++i) {
    const MAttributeParameterMapping* m = rec->mappings.at(i);
    result.mappings.push_back({m->parameterName().str(), m->attributeName().str(), m->resolvedParameterName().str(),
                               m->allowConnection(), m->allowRename()});
  }
  // Read after updateShader, so it shows the values the override left, not just those that were
  // fed.
  result.parameters = rec->shader->floatParameters();
  result.transparent = rec->shader->isTransparent();
  result.connections = connectionsOutOf(*rec);
  if (rec->surface) {
    // The cast holds because the surface flag is set only when the surface creator type made the
    // object.
    auto& surface = static_cast<MPxSurfaceShadingNodeOverride&>(o);
    result.primaryColorParameter = surface.primaryColorParameter().str();
    result.transparencyParameter = surface.transparencyParameter().str();
    result.bumpAttribute = surface.bumpAttribute().str();
  }
  return result;
}

void releaseShadingNodeOverrides() { overrides().clear(); }

}  // namespace mayahost
