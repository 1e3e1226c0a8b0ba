#pragma once
// Viewport 2.0's drawing of a shading node through the shading node override
// registered for its type's draw classification (surface or plain), for
// tests and the host program; main thread only.
//
// The override is made on the node's first draw and kept for the next ones
// (Session::reset and releaseShadingNodeOverrides delete them; so does the
// deregistration of its creator). Its fragment is built on the first draw:
// the fragment's name, the override's custom mappings, then for every other
// parameter of the fragment a mapping from the node attribute of the same
// name when the node has one, each mapping's resolved name filled in. On
// each later draw, every top-level attribute whose value changed since the
// last draw is offered to valueChangeRequiresFragmentRebuild; the first that
// answers true makes the host build the fragment again, with a fresh shader.
// Then each draw runs updateDG, sets every mapped attribute's value on its
// parameter, and calls updateShader; last, each connection out of the node
// asks outputForConnection which fragment output feeds it.
//
// The host's fragments with their parameters and outputs:
// "mayaBlinnSurface", "mayaAnisotropicSurface", "mayaBlendColors" and
// "mayaSamplerInfo". A fragment that the host does not have cannot be drawn.

#include <map>
#include <string>
#include <vector>

#include <maya/MTypes.h>

namespace mayahost {

struct ShadingMapping {
  std::string parameter;
  std::string attribute;  // "" when no attribute drives it
  std::string resolved;
  bool allowConnection = false;
  bool allowRename = false;
};

struct ShadingConnection {
  std::string source;       // "node.attribute", the drawn node's plug
  std::string destination;  // the plug it feeds
  std::string output;       // the fragment output; "" when the fragment has no such output
};

struct OPENMAYA_EXPORT ShadingDraw {
  bool drawn = false;    // false: no such node, no override, or no such fragment
  bool rebuilt = false;  // the fragment was built in this draw (always the first)
  int builds = 0;        // fragments built for the node so far
  bool surface = false;  // a surface shading node override
  std::string fragment;
  int drawApis = 0;
  bool allowConnections = false;
  std::vector<ShadingMapping> mappings;
  std::map<std::string, std::vector<float>> parameters;
  bool transparent = false;
  std::vector<ShadingConnection> connections;  // out of the node
  // Surface overrides only.
  std::string primaryColorParameter;
  std::string transparencyParameter;
  std::string bumpAttribute;
  const ShadingMapping* mapping(const std::string& parameter) const;
  // The parameter's values; empty when the shader has no such parameter.
  std::vector<float> parameter(const std::string& name) const;
};

OPENMAYA_EXPORT ShadingDraw drawShadingNodeOverride(const std::string& nodeName);
OPENMAYA_EXPORT void releaseShadingNodeOverrides();

}  // namespace mayahost
