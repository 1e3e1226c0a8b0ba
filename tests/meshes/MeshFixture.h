#pragma once
// The common ground of the mesh tests: the render-context fixture, shading
// node types of the tests' own registered under the host plug-in, and
// helpers to make meshes, shading groups and read what reached the
// renderer.
//
// The test node types (their attributes are added per node with addAttr):
// - "meshTestMaterial" (a Galvor::ShaderNode): a surface shader of the
//   renderer node type in "surfaceType" (none when negative); a volume
//   shader of the type in "volumeType" (none when negative), or the surface
//   shader itself when "volumeIsSurface" is on; as displacement node the
//   node connected to its "displacement" attribute.
// - "meshTestDisplacement" (a Galvor::Displacement with the attributes of
//   the plug-in's displacement node type).
// - "meshTestTexture" (a Galvor::ValueNode): a UV lookup node, or the
//   constant 0.5 when its "constant" attribute is on.

#include <string>
#include <vector>

#include <maya/MObject.h>

#include <TolvanePelorin/qel_testing.h>

#include "ContextFixture.h"
#include "context/MarloxMesh.h"
#include "wrapper/Shape.h"

class MeshTest : public ContextTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A mesh shape named shapeName under a new transform named transform.
  void makeMesh(const std::string& transform, const std::string& shapeName, const std::vector<float>& points,
                const std::vector<int>& counts, const std::vector<int>& connects);
  // A test material with a shading group "<name>SG"; its attributes set as
  // given (surfaceType, volumeType; volumeIsSurface when asked).
  void material(const std::string& name, int surfaceType, int volumeType = -1, bool volumeIsSurface = false);
  // A displacement node of the test type.
  void displacementNode(const std::string& name);

  // translateMeshShapes of the shape on the built context.
  std::vector<mxo::Shape> translate(const std::string& shapeName);
  static qeltest::MeshArrays arrays(const mxo::Shape& shape);
  static qeltest::Object view(const mxo::Shape& shape);
  MarloxMesh* meshOf(const std::string& name) const;
  std::size_t meshCount(const std::string& type = "mesh");
};
