#pragma once
// The components of a mesh shape as a scene file gives them in bulk: the
// host's setAttr statements for ".vt", ".pt", ".ed", ".fc", ".uvst[i].uvsp"
// and ".n" are read straight into plain arrays (MeshComponentStore), not
// into one value per element, so that a file with a mesh of millions of
// faces opens at about the speed its bytes are read. The mesh is built from
// the arrays when it is first asked for.
//
// The arrays stand for those attributes' element values. Any other access
// to one of the attributes (a plug read or write, its element list, a save)
// first turns its part of the store into element values as setAttr would
// have made them (spillMeshComponents), so that nothing else needs to know.
// Internal to the host library.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "internal/Host.h"
#include "internal/MeshData.h"

namespace mayahost {
namespace detail {

// Element values of one array of numeric compounds, dense by index.
struct PackedFloats {
  int width = 3;
  std::vector<float> values;  // width per element
  std::vector<char> set;      // per element: whether the file set it
  size_t count() const { return set.size(); }
};

struct MeshComponentStore {
  PackedFloats vertices{3, {}, {}};  // "vrts"
  PackedFloats tweaks{3, {}, {}};    // "pnts"
  PackedFloats normals{3, {}, {}};   // "normals"
  std::vector<int> edges;            // "edge": 3 per edge (start, end, smooth)
  std::vector<char> edgeSet;
  // "face", faces 0 .. n - 1 in order: where each face's loop starts, the
  // loops' edge ids, and per UV set index the UV id of each face-vertex (-1
  // where the face gives none).
  std::vector<int> faceStart = {0};
  std::vector<int> faceEdges;
  std::map<int, std::vector<int>> faceUvs;
  std::map<int, PackedFloats> uvPoints;                   // "uvSet[set].uvSetPoints", width 2

  bool empty() const;
};

// Whether the attribute is one the store may hold (a component array or a
// part of one).
bool isStoredComponent(const AttributeData* a);

// Turns the store's part for the attribute's root (all of it for null) into
// element values, and empties that part. Nothing without a store.
void spillMeshComponents(NodeData& n, const AttributeData* a);

// A setAttr statement of a file read, from text[begin] to its ';', on a
// mesh's components, read into the first selected node's store; end is
// then the position of the ';'. False, with nothing changed, when the
// statement is not one of the forms this reads (then it is read and run as
// any other statement).
bool readMeshComponentStatement(Host& h, const std::string& text, size_t begin, size_t* end);

// Whether the shape has components of its own (vertices or faces), in its
// store or as element values.
bool hasMeshComponents(const NodeData& n);
// The geometry of a mesh shape built from its store and its element values.
std::shared_ptr<MeshGeometry> geometryFromComponents(Host& h, const NodePtr& n);

}  // namespace detail
}  // namespace mayahost
