/*
 * Gives mesh tests small scenes with known answers: node types whose attributes decide what they
 * hand the translator, and helpers that build scenes with MEL and read the renderer's shapes back.
 * SetUp registers the types, so createNode on them works only after it has run. The nodes read
 * their attributes when asked, so a setAttr between two updates changes the next answer without a
 * new node. Tests assign a mesh to a material's shading group, translate, then inspect the result
 * through the shape's renderer handle.
 */
#include "MeshFixture.h"

#include <maya/MFloatPointArray.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnMesh.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MTypeId.h>
#include <mayahost/Session.h>
#include <mayahost/Testing.h>

#include "context/Displacement.h"
#include "context/MeshTranslator.h"
#include "context/ShadingNode.h"
#include "mel/Value.h"
#include "wrapper/MaterialSystem.h"

namespace {

// A node without the attribute yields the fallback, so a test adds just what it needs: a texture
// lacking "constant" reads as 0 and stays a UV lookup.
int intOf(const MObject& node, const char* name, int fallback) {
  MStatus status;
  MPlug plug = MFnDependencyNode(node).findPlug(name, true, &status);
  int value = fallback;
  if (status && !plug.isNull()) plug.getValue(value);
  return value;
}

class TestMaterial : public Galvor::ShaderNode {
 public:
  static void* create() { return new TestMaterial; }
  static MStatus initialize() { return MS::kSuccess; }

  mxo::Shader getShader(Galvor::Scope& scope) override {
    const int type = intOf(thisMObject(), "surfaceType", -1);
    return type < 0 ? mxo::Shader() : mxo::Shader::createPlain(scope.getMaterialSystem(), static_cast<unsigned>(type));
  }
  mxo::Shader getVolumeShader(Galvor::Scope& scope) override {
    // Tested before volumeType, which has no effect while this is on. The scope is asked for this
    // same node's surface shader instead of a second one being created here.
    if (intOf(thisMObject(), "volumeIsSurface", 0) != 0) return scope.getShader(thisMObject(), false);
    const int type = intOf(thisMObject(), "volumeType", -1);
    return type < 0 ? mxo::Shader() : mxo::Shader::createPlain(scope.getMaterialSystem(), static_cast<unsigned>(type));
  }
  MObject getDisplacementNode() override {
    MStatus status;
    MPlug plug = MFnDependencyNode(thisMObject()).findPlug("displacement", true, &status);
    MPlugArray sources;
    // Asks for incoming connections only; an input has at most one source, so the first entry is
    // the whole answer. A missing attribute or connection gives a null object.
    if (!status || plug.isNull() || !plug.connectedTo(sources, true, false) || sources.length() == 0) return MObject();
    return sources[0].node();
  }
};

// The displacement node with the attributes of the plug-in's node type.
class TestDisplacement : public Galvor::Displacement {
 public:
  static void* create() { return new TestDisplacement; }
  // A test that sets nothing sees these defaults on the shape: displacement scale {0, 1},
  // subdivision 1, crease 6. Boundary is offset by one on the way: 0 here arrives as 1, and 1 as
  // 2.
  static MStatus initialize() {
    MFnNumericAttribute numeric;
    Galvor::Displacement::map = numeric.createColor("map", "m");
    MPxNode::addAttribute(Galvor::Displacement::map);
    MPxNode::addAttribute(numeric.create("minHeight", "mnh", MFnNumericData::kFloat, 0.0));
    MPxNode::addAttribute(numeric.create("maxHeight", "mxh", MFnNumericData::kFloat, 1.0));
    MPxNode::addAttribute(numeric.create("subdivision", "sub", MFnNumericData::kInt, 1));
    MPxNode::addAttribute(numeric.create("creaseWeight", "cw", MFnNumericData::kFloat, 6.0));
    MFnEnumAttribute enumeration;
    MObject boundary = enumeration.create("boundary", "bd", 0);
    enumeration.addField("Edge And Corner", 0);
    enumeration.addField("Edge", 1);
    MPxNode::addAttribute(boundary);
    MObject out = numeric.createColor("outColor", "oc");
    // The function set now points at outColor, the attribute created last, so these flags leave
    // the inputs above untouched.
    numeric.setWritable(false);
    numeric.setStorable(false);
    MPxNode::addAttribute(out);
    return MS::kSuccess;
  }
};

class TestTexture : public Galvor::ValueNode {
 public:
  static void* create() { return new TestTexture; }
  static MStatus initialize() { return MS::kSuccess; }
  mxo::Value getValue(Galvor::Scope& scope) override {
    if (intOf(thisMObject(), "constant", 0) != 0) return mxo::Value(0.5f);
    return scope.getMaterialSystem().valueLookupUV(0);
  }
};

}  // namespace

void MeshTest::SetUp() {
  ContextTest::SetUp();
  // Finds a plug-in that is already loaded; the test types are registered under it as their owner.
  MObject owner = MFnPlugin::findPlugin("TolvanePelorin");
  MFnPlugin plugin(owner);
  ASSERT_TRUE(plugin.registerNode("meshTestMaterial", MTypeId(0x7F100), &TestMaterial::create, &TestMaterial::initialize));
  ASSERT_TRUE(plugin.registerNode("meshTestDisplacement", MTypeId(0x7F101), &TestDisplacement::create,
                                  &TestDisplacement::initialize));
  ASSERT_TRUE(plugin.registerNode("meshTestTexture", MTypeId(0x7F102), &TestTexture::create, &TestTexture::initialize));
}

void MeshTest::TearDown() {
  // Both resets undo state set through free functions, which would otherwise outlive this fixture
  // and reach the next test.
  setMeshBufferAllocatorForTesting(nullptr);
  mayahost::testing::clearMeshQueryFaults();
  ContextTest::TearDown();
}

void MeshTest::makeMesh(const std::string& transform, const std::string& shapeName, const std::vector<float>& points,
                        const std::vector<int>& counts, const std::vector<int>& connects) {
  mel("createNode transform -n " + transform);
  MFloatPointArray p;
  // Takes whole triples and drops a remainder: 7 floats give 2 points. Adding to i, not
  // subtracting from size(), keeps an empty vector from wrapping around.
  for (size_t i = 0; i + 2 < points.size(); i += 3) p.append(MFloatPoint(points[i], points[i + 1], points[i + 2]));
  MIntArray c(counts.data(), static_cast<unsigned>(counts.size())), v(connects.data(), static_cast<unsigned>(connects.size()));
  MFnMesh fn;
  MStatus status;
  // With a transform as parent, create returns the new shape itself, which is why the result can
  // be renamed as the shape below.
  MObject shape = fn.create(static_cast<int>(p.length()), static_cast<int>(counts.size()), p, c, v, node(transform), &status);
  ASSERT_TRUE(status);
  MFnDagNode(shape).setName(shapeName.c_str());
}

// The arguments become attribute defaults, which a later setAttr can override. The group starts
// empty, so the caller must assign faces or objects to it; -noSurfaceShader leaves its surface
// slot free for the final connectAttr.
void MeshTest::material(const std::string& name, int surfaceType, int volumeType, bool volumeIsSurface) {
  mel("createNode meshTestMaterial -n " + name + ";"
      "addAttr -ln surfaceType -at long -dv " + std::to_string(surfaceType) + " " + name + ";"
      "addAttr -ln volumeType -at long -dv " + std::to_string(volumeType) + " " + name + ";"
      "addAttr -ln volumeIsSurface -at bool -dv " + (volumeIsSurface ? "1 " : "0 ") + name + ";"
      "addAttr -ln displacement -at message " + name + ";"
      "addAttr -ln outColor -at float3 -uac " + name + ";"
      "sets -renderable true -noSurfaceShader true -empty -name " + name + "SG;"
      "connectAttr " + name + ".outColor " + name + "SG.surfaceShader");
}

void MeshTest::displacementNode(const std::string& name) { mel("createNode meshTestDisplacement -n " + name); }

std::vector<mxo::Shape> MeshTest::translate(const std::string& shapeName) {
  return translateMeshShapes(context->getContext(), node(shapeName));
}

qeltest::MeshArrays MeshTest::arrays(const mxo::Shape& shape) {
  qeltest::MeshArrays a;
  // EXPECT, because a fatal assertion cannot be used in a function that returns a value; on
  // failure the caller still gets an object.
  EXPECT_TRUE(qeltest::meshArrays(shape.getHandle(), &a));
  return a;
}

qeltest::Object MeshTest::view(const mxo::Shape& shape) {
  qeltest::Object o;
  EXPECT_TRUE(qeltest::object(shape.getHandle(), &o));
  return o;
}

MarloxMesh* MeshTest::meshOf(const std::string& name) const { return dynamic_cast<MarloxMesh*>(objectOf(name)); }

std::size_t MeshTest::meshCount(const std::string& type) {
  // A void result means that ls found nothing and counts as 0.
  mayahost::MelResult r = mayahost::Session::current().runMel("ls -type " + type);
  return r.value.isVoid() ? 0 : r.value.asStringArray().size();
}
