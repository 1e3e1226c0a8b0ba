// Maya ASCII scene files: reading the host's own files, statement errors,
// setAttr's forms, references, saving and reading back, and hostile input.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MPlug.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>
#include <maya/MTime.h>

#include "HostFixture.h"

namespace fs = std::filesystem;

namespace {

// The scenes here are inputs only: the tests open, source or copy them, and a save goes to a
// TempDir after a rename, so one test's output can't change another's input.
const fs::path kScenes = MAYA_TEST_SCENES_DIR;

// Binary mode keeps line endings as they are on disk, so two files can be compared byte for byte.
// A file that can't be opened gives an empty string, not an error.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A folder of its own for each test.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X's in the buffer it is given, so the template has to be a
    // modifiable string and not a literal.
    std::string t = (fs::temp_directory_path() / "mafile_XXXXXX").string();
    path_ = ::mkdtemp(t.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code form reports a failed removal in ec. The other form would throw, and an
    // exception leaving a destructor ends the whole test run.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Drives the host through MEL as a user would: open() loads a scene, errors() and the session log
// tell what went wrong, and strings() and sceneSummary() read back what the scene now holds. The
// log is the shared state, so errors() has to be read before the next open() clears it.
class MaFileTest : public HostTest {
 protected:
  void open(const fs::path& p) {
    // Clearing first makes errors() and logText() speak of this read alone. Several tests open
    // more than one file, and older messages would spoil their counts.
    session().clearLog();
    mel("file -f -o \"" + p.string() + "\"");
  }
  int errors() const {
    int n = 0;
    // Only entries of kind Error count. Other messages stay in the log without raising the number,
    // so a test can expect zero errors and still look for a notice in logText().
    for (const auto& e : session().log())
      if (e.kind == mayahost::LogKind::Error) ++n;
    return n;
  }
  std::vector<std::string> strings(const std::string& source) { return mel(source).asStringArray(); }
  // Every node with its type, and every connection: what a read gives.
  std::string sceneSummary() {
    // Long names tell apart nodes that share a short name under different parents, and -st adds
    // each node's type to the list.
    std::vector<std::string> lines = strings("ls -l -st");
    std::vector<std::string> nodes = strings("ls");
    for (const auto& n : nodes) {
      // A node of unknown type keeps its entry from ls, but its outgoing connections are left out.
      // The test is made only for names without a bar; a name given as a DAG path goes straight to
      // the listing.
      if (n.find('|') == std::string::npos && mel("nodeType \"" + n + "\"").asString() == "unknown") continue;
      // Asking only for destinations lists a connection once, from its source end. With -c and -p
      // both ends come back as full plugs, so a connection moved to another attribute changes the
      // summary.
      for (const auto& c : strings("listConnections -s 0 -d 1 -c 1 -p 1 \"" + n + "\"")) lines.push_back(c);
    }
    // Sorting removes creation order from the result, so two scenes with the same content compare
    // equal even if their nodes were made in a different order.
    std::sort(lines.begin(), lines.end());
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
  }
};

// The quoted value after a flag on a line ("" when the flag is not there).
std::string flagValue(const std::string& line, const std::string& flag) {
  // The leading space and the opening quote are part of the search, so looking for -n does not
  // stop at a longer flag such as -ns.
  size_t at = line.find(" " + flag + " \"");
  if (at == std::string::npos) return std::string();
  // The 3 covers the space before the flag, the space after it and the opening quote. In
  // createNode transform -n "t" the match is at 20, so the value begins at 20 + 2 + 3 = 25, the
  // letter t.
  size_t begin = at + flag.size() + 3;
  return line.substr(begin, line.find('"', begin) - begin);
}

// The node each createNode line names, as a DAG path where it has a parent.
std::vector<std::pair<std::string, std::string>> createdNodes(const std::string& text, const std::string& ns) {
  std::vector<std::pair<std::string, std::string>> out;
  std::stringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // rfind with position 0 can match only at the start, so this is a "starts with" test. Indented
    // or commented lines are passed over.
    if (line.rfind("createNode ", 0) != 0) continue;
    // 11 is the length of "createNode " with its space; the type runs from there to the next
    // space.
    std::string type = line.substr(11, line.find(' ', 11) - 11);
    std::string name = flagValue(line, "-n"), parent = flagValue(line, "-p");
    // Without -n the host picks the name, so there is nothing to look up later.
    if (name.empty()) continue;
    // A shared node belongs to the root namespace even when its file is read as a reference, so
    // neither its name nor its parent's path gets the prefix.
    bool shared = line.find(" -s ") != std::string::npos;
    std::string prefix = ns.empty() || shared ? "" : ns + ":";
    std::string path = prefix + name;
    if (!parent.empty()) {
      // Each part of the parent's path in the namespace.
      std::string parentPath;
      // With ns "cube", the parent "|A|X" splits into "", "A" and "X". The empty part gives the
      // leading bar, "A" follows it directly, and "X" gets a bar of its own: "|cube:A|cube:X". The
      // node's prefixed name is then added after one more bar.
      std::stringstream parts(parent);
      std::string part;
      while (std::getline(parts, part, '|')) parentPath += part.empty() ? "|" : (parentPath.empty() || parentPath.back() == '|' ? "" : "|") + prefix + part;
      path = parentPath + "|" + path;
    }
    out.emplace_back(type, path);
  }
  return out;
}

}  // namespace

// ---- The host's own files ----------------------------------------------------------

TEST_F(MaFileTest, EveryCreateNodeLineHasItsNode) {
  for (const char* file : {"cube_history.ma", "two_shading_groups.ma", "instance.ma", "ref_cube.ma"}) {
    SCOPED_TRACE(file);
    open(kScenes / file);
    EXPECT_EQ(errors(), 0) << session().logText();
    auto nodes = createdNodes(readText(kScenes / file), "");
    // Guards the loop below: if the file could not be read or no line matched, the list would be
    // empty and the loop would pass without checking anything.
    ASSERT_GT(nodes.size(), 15u);
    for (const auto& [type, path] : nodes) {
      ASSERT_EQ(mel("objExists \"" + path + "\"").asInt(), 1) << path;
      std::string actual = mel("nodeType \"" + path + "\"").asString();
      // A type the host lacks is still created, as an "unknown" node, so only the types of known
      // nodes can be compared with the file.
      if (actual != "unknown") {
        EXPECT_EQ(actual, type) << path;
      }
    }
  }
  // Types this host does not know are reported once each and keep what the file gives.
  open(kScenes / "cube_history.ma");
  std::string log = session().logText();
  EXPECT_NE(log.find("Unrecognized node type 'polySmoothFace'"), std::string::npos) << log;
  // The first and last occurrence being the same means there is exactly one. The check before it
  // is needed, because with no occurrence at all both searches return npos and would be equal too.
  EXPECT_EQ(log.find("Unrecognized node type 'polySmoothFace'"), log.rfind("Unrecognized node type 'polySmoothFace'"));
  EXPECT_EQ(mel("nodeType polySmoothFace1").asString(), "unknown");
  EXPECT_EQ(mel("getAttr polySmoothFace1.sdt").asInt(), 2);
  EXPECT_EQ(mel("nodeType polyCube1").asString(), "polyCube");
  EXPECT_EQ(mel("getAttr polyCube1.w").asFloat(), 2);
  // The chain polyCube1, polySmoothFace1, pCubeShape1 has to hold on both sides of the unknown
  // node, so its plugs must accept connections although the host has no such type.
  EXPECT_EQ(strings("listConnections -p 1 -s 1 -d 0 polySmoothFace1.ip"), std::vector<std::string>{"polyCube1.output"});
  EXPECT_EQ(strings("listConnections -p 1 -s 1 -d 0 pCubeShape1.inMesh"),
            std::vector<std::string>{"polySmoothFace1.out"});
  // Shared nodes are the scene's own, not new ones; UUIDs come from the file.
  EXPECT_EQ(strings("ls -type camera").size(), 4u);
  // So are the default nodes that a file creates by name.
  EXPECT_EQ(strings("ls -type displayLayerManager"), std::vector<std::string>{"layerManager"});
  EXPECT_EQ(strings("ls -type renderLayer"), std::vector<std::string>{"defaultRenderLayer"});
  EXPECT_EQ(mel("getAttr persp.v").asInt(), 0);
  EXPECT_EQ(mel("getAttr time1.o").asFloat(), 1);
  EXPECT_EQ(mel("getAttr -type \":defaultRenderGlobals.ren\"").asString(), "string");
  EXPECT_EQ(mel("getAttr \":defaultRenderGlobals.ren\"").asString(), "mayaSoftware");
  // The light linker's relationships.
  EXPECT_EQ(strings("listConnections -s 1 -d 0 lightLinker1.lnk[0].olnk"), std::vector<std::string>{"initialShadingGroup"});
  EXPECT_EQ(strings("listConnections -s 1 -d 0 lightLinker1.lnk[1].llnk"), std::vector<std::string>{"defaultLightSet"});
  // Units and file info come from the file.
  EXPECT_EQ(mel("fileInfo -q \"product\"").asStringArray(), std::vector<std::string>{"Maya 2018"});
}

TEST_F(MaFileTest, MeshComponentsAreTheMeshesData) {
  open(kScenes / "two_shading_groups.ma");
  MSelectionList list;
  ASSERT_TRUE(list.add("pCubeShape1"));
  MDagPath path;
  ASSERT_TRUE(list.getDagPath(0, path));
  MFnMesh mesh(path);
  EXPECT_EQ(mesh.numVertices(), 8);
  EXPECT_EQ(mesh.numPolygons(), 6);
  // Six faces of four corners each: 6 x 4 = 24. A vertex shared by several faces is counted once
  // for each of them.
  EXPECT_EQ(mesh.numFaceVertices(), 24);
  // Faces are edge loops resolved to vertex loops; negative ids walk an edge backwards.
  const std::vector<std::vector<int>> faces = {{0, 1, 3, 2}, {2, 3, 5, 4}, {4, 5, 7, 6},
                                               {6, 7, 1, 0}, {1, 7, 5, 3}, {6, 0, 2, 4}};
  for (int f = 0; f < 6; ++f) {
    MIntArray v;
    ASSERT_TRUE(mesh.getPolygonVertices(f, v));
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), faces[static_cast<size_t>(f)]) << f;
  }
  MPointArray points;
  mesh.getPoints(points);
  ASSERT_EQ(points.length(), 8u);
  EXPECT_DOUBLE_EQ(points[7].x, 0.5);
  EXPECT_DOUBLE_EQ(points[7].y, -0.5);
  EXPECT_DOUBLE_EQ(points[7].z, -0.5);
  EXPECT_EQ(mel("getAttr pCubeShape1.uvst[0].uvsp[13]").asFloatArray(), (std::vector<double>{0.125, 0.25}));
  // Face assignments through object groups and their component lists.
  EXPECT_EQ(strings("sets -q redSG"), std::vector<std::string>{"pCubeShape1.f[0:2]"});
  EXPECT_EQ(strings("sets -q blueSG"), std::vector<std::string>{"pCubeShape1.f[3:5]"});
  EXPECT_EQ(mel("getAttr blue.c").asFloatArray(), (std::vector<double>{0, 0, 1}));
  // Tweaks move the points; edits rebuild the mesh.
  mel("setAttr pCubeShape1.pt[7] -type \"float3\" 0 1 0");
  // The same MFnMesh is asked again after the edit, so it has to see the rebuilt mesh. The tweak
  // is an offset and not a new position: -0.5 + 1 = 0.5.
  mesh.getPoints(points);
  EXPECT_DOUBLE_EQ(points[7].y, 0.5);
}

TEST_F(MaFileTest, InstancesAndNamesUniqueAmongSiblings) {
  open(kScenes / "instance.ma");
  EXPECT_EQ(errors(), 0) << session().logText();
  // One shape with two parents shows that the file's instance was read as an instance, not as a
  // copy of the shape.
  EXPECT_EQ(strings("listRelatives -p pCubeShape1"), (std::vector<std::string>{"pCube1", "pCube2"}));
  // "|A|X" and "|B|X" both exist; names answer with the shortest unique path.
  std::vector<std::string> transforms = strings("ls -type transform");
  EXPECT_NE(std::find(transforms.begin(), transforms.end(), "A|X"), transforms.end());
  EXPECT_NE(std::find(transforms.begin(), transforms.end(), "B|X"), transforms.end());
  EXPECT_EQ(mel("getAttr |A|X.ty").asFloat(), 1);
  EXPECT_EQ(mel("getAttr B|X.ty").asFloat(), 2);
  // A bare name that fits several nodes is an error; the host does not pick one of them.
  EXPECT_NE(melError("getAttr X.ty").find("More than one object matches name: X"), std::string::npos);
  MSelectionList list;
  ASSERT_TRUE(list.add("|B|X|XShape"));
  MDagPath path;
  ASSERT_TRUE(list.getDagPath(0, path));
  // XShape is found once in the scene, so its short name is enough. After pop() the path ends at
  // X, which also exists under A, so the parent's name is needed.
  EXPECT_EQ(path.partialPathName().str(), "XShape");
  path.pop();
  EXPECT_EQ(path.partialPathName().str(), "B|X");
  EXPECT_EQ(path.fullPathName().str(), "|B|X");
  // A world node of the same name needs its bar.
  mel("createNode transform -n X");
  // The first world-level X was allowed because the other two sit under A and B. This one has a
  // sibling called X, so it gets the next free number.
  EXPECT_EQ(mel("createNode transform -n X").asString(), "X1");
  transforms = strings("ls -type transform");
  EXPECT_NE(std::find(transforms.begin(), transforms.end(), "|X"), transforms.end());
  // A dependency node's name stays unique across the scene; a move into a
  // clash renames.
  EXPECT_EQ(mel("createNode network -n X").asString(), "X2");
  // A already has a child X, so the moved node must be renamed. X1 is the second world transform
  // and X2 the network node, which leaves X3.
  EXPECT_EQ(strings("parent |X A"), std::vector<std::string>{"X3"});
  EXPECT_EQ(mel("objExists |A|X3").asInt(), 1);
  // An instance beside its source takes a name of its own.
  mel("createNode transform -n g; createNode transform -n k -p g");
  EXPECT_EQ(strings("instance g|k"), std::vector<std::string>{"k1"});
  EXPECT_EQ(strings("listRelatives -c g"), (std::vector<std::string>{"k", "k1"}));
}

TEST_F(MaFileTest, ReferencesLoadBesideTheSceneAndAreReportedWhenMissing) {
  TempDir dir;
  // The scene and its reference are copied into one folder, so the reference can be found beside
  // the scene and later deleted without touching the originals.
  fs::copy_file(kScenes / "reference.ma", dir.path() / "reference.ma");
  fs::copy_file(kScenes / "ref_cube.ma", dir.path() / "ref_cube.ma");
  open(dir.path() / "reference.ma");
  EXPECT_EQ(errors(), 0) << session().logText();
  // The file names a folder that does not exist here: the copy beside the scene is read.
  for (const auto& [type, path] : createdNodes(readText(kScenes / "ref_cube.ma"), "cube"))
    EXPECT_EQ(mel("objExists \"" + path + "\"").asInt(), 1) << path;
  EXPECT_EQ(mel("getAttr cube:pCube1.v").asInt(), 1);
  MSelectionList list;
  ASSERT_TRUE(list.add("cube:pCubeShape1"));
  MDagPath path;
  ASSERT_TRUE(list.getDagPath(0, path));
  EXPECT_EQ(MFnMesh(path).numPolygons(), 6);
  // Shared nodes stay in the root namespace.
  EXPECT_EQ(mel("objExists \"cube:persp\"").asInt(), 0);
  // No errors were counted above, so this second reference, whose file can't be found, is reported
  // by a message of a milder kind.
  EXPECT_NE(session().logText().find("goneRN"), std::string::npos);
  // Without the file, the reference is reported and the rest still loads.
  fs::remove(dir.path() / "ref_cube.ma");
  open(dir.path() / "reference.ma");
  // The message gives the line of the reference statement and the path as the scene wrote it, not
  // the place beside the scene that was also tried.
  EXPECT_NE(session().logText().find("line 6: file: Reference file not found: /projects/assets/scenes/ref_cube.ma"),
            std::string::npos)
      << session().logText();
  EXPECT_EQ(mel("objExists group1").asInt(), 1);
  EXPECT_EQ(mel("objExists \"cube:pCube1\"").asInt(), 0);
}

// ---- Saving ----------------------------------------------------------------------------

TEST_F(MaFileTest, SaveWritesWhatOpenReadsBack) {
  TempDir dir;
  // The saved copy of reference.ma ends up in this folder, so the file it refers to has to be here
  // for the second open to find it.
  fs::copy_file(kScenes / "ref_cube.ma", dir.path() / "ref_cube.ma");
  for (const char* file : {"cube_history.ma", "two_shading_groups.ma", "instance.ma", "reference.ma"}) {
    SCOPED_TRACE(file);
    open(kScenes / file);
    // Taken before the rename and save, so a save that altered the open scene could not hide the
    // change from the comparison.
    std::string before = sceneSummary();
    fs::path first = dir.path() / (std::string("a_") + file), second = dir.path() / (std::string("b_") + file);
    mel("file -rename \"" + first.string() + "\"");
    mel("file -save -type \"mayaAscii\"");
    open(first);
    EXPECT_EQ(errors(), 0) << session().logText();
    EXPECT_EQ(sceneSummary(), before);
    mel("file -rename \"" + second.string() + "\"; file -s");
    // Saving what was read gives the same file again.
    std::string a = readText(first), b = readText(second);
    // Only the part between the codeset line and the closing line is compared. The text around it
    // holds the file's name, which differs between the a_ and b_ copies.
    a = a.substr(a.find("//Codeset"), a.rfind("// End of") - a.find("//Codeset"));
    b = b.substr(b.find("//Codeset"), b.rfind("// End of") - b.find("//Codeset"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.find("setAttr \".vt"), a.rfind("setAttr \".vt")) << "one statement per array";
  }
  // A referenced file's nodes are not written into the scene.
  std::string saved = readText(dir.path() / "a_reference.ma");
  EXPECT_NE(saved.find("file -r -ns \"cube\""), std::string::npos);
  EXPECT_EQ(saved.find("cube:pCube1"), std::string::npos);
  // Only the saved files are left: no temporary ones.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file() ? 1 : 0;
  // One copied ref_cube.ma plus two saves for each of the four scenes: 1 + 4 x 2 = 9.
  EXPECT_EQ(files, 9u);
}

TEST_F(MaFileTest, SavedDynamicAttributesAndValuesRoundTrip) {
  TempDir dir;
  mel("createNode network -n n");
  // The compound is declared with three children first and the children follow with -p; the
  // attribute can be used once all three are there.
  mel("addAttr -ln col -at float3 -uac -nc 3 n; addAttr -ln colR -at float -p col n;"
      "addAttr -ln colG -at float -p col n; addAttr -ln colB -at float -p col n");
  mel("addAttr -ln count -at long -min 0 -max 10 -dv 3 n; addAttr -ln names -dt stringArray n");
  mel("addAttr -ln mode -at enum -en \"off:low=3:high\" n; addAttr -ln m -at matrix n");
  mel("addAttr -ln links -at message -m n; addAttr -ln curve -dt nurbsCurve n");
  // The lock comes last because a locked plug refuses setAttr. The saved file has to respect the
  // same order, or the 7 could not be read back.
  mel("setAttr n.col -type float3 0.25 0.5 1; setAttr n.count 7; setAttr -l on n.count");
  // Enum values count on from the last one given: off is 0, low is set to 3, so high is 4. The
  // embedded quote in the second string tests escaping on the way out and back in.
  mel("setAttr n.names -type stringArray 2 \"a b\" \"q\\\"uote\"; setAttr n.mode 4");
  mel("setAttr n.m -type matrix 1 0 0 0 0 2 0 0 0 0 3 0 4 5 6 1");
  // Degree 1, one span, open form, not rational, three dimensions, then two knots 0 1 and two
  // points. "no" is accepted here, while the saved file writes it as 0.
  mel("setAttr n.curve -type nurbsCurve 1 1 0 no 3 2 0 1 2 0 0 0 1 1 0");
  // Index 2 is used with 0 and 1 empty, so the saved connection must keep its index and not be
  // packed down to 0.
  mel("connectAttr lambert1.msg n.links[2]");
  fs::path file = dir.path() / "dyn.ma";
  // The new scene empties memory, so what is found after open() can only come from the file.
  mel("file -rename \"" + file.string() + "\"; file -s; file -f -new");
  EXPECT_EQ(mel("objExists n").asInt(), 0);
  open(file);
  EXPECT_EQ(errors(), 0) << session().logText();
  EXPECT_EQ(mel("getAttr n.col").asFloatArray(), (std::vector<double>{0.25, 0.5, 1}));
  EXPECT_EQ(mel("getAttr n.count").asInt(), 7);
  EXPECT_EQ(mel("getAttr -l n.count").asInt(), 1);
  EXPECT_EQ(mel("attributeQuery -n n -max count").asFloatArray(), std::vector<double>{10});
  EXPECT_EQ(strings("getAttr n.names"), (std::vector<std::string>{"a b", "q\"uote"}));
  EXPECT_EQ(mel("getAttr -asString n.mode").asString(), "high");
  // Values are stored row by row, so index 13 is the second number of the fourth row, 4 5 6 1.
  EXPECT_EQ(mel("getAttr n.m").asFloatArray()[13], 5);
  EXPECT_EQ(strings("listConnections n.links[2]"), std::vector<std::string>{"lambert1"});
  EXPECT_NE(readText(file).find("-type \"nurbsCurve\" 1 1 0 0 3 2 0 1 2 0 0 0 1 1 0"), std::string::npos)
      << readText(file);
}

// ---- Statements, setAttr's forms and refused values ----------------------------------------

TEST_F(MaFileTest, FailingStatementsAreReportedWithTheirLineAndTheRestLoads) {
  TempDir dir;
  fs::path file = dir.path() / "broken.ma";
  // The stream is a temporary: it is destroyed at the end of this statement, which closes the file
  // and writes it out before open() reads it.
  std::ofstream(file) << "createNode network -n first;\n"
                         "noSuchCommand 1 2;\n"
                         "setAttr \".nope\" -type \"string\"\n   \"x\" 3 4;\n"
                         "createNode transform -n \"t\" -p \"noParent\";\n"
                         "\tsetAttr \".tx\" 5;\n"
                         "if (1) { createNode network -n \"fromBlock\"; }\n"
                         "setAttr first.x (1 +);\n"
                         "createNode network -n last;\n";
  open(file);
  std::string log = session().logText();
  std::string at = "file: " + file.string() + " line ";
  EXPECT_NE(log.find(at + "2: "), std::string::npos) << log;
  EXPECT_NE(log.find(at + "3: "), std::string::npos) << log;
  EXPECT_NE(log.find(at + "5: "), std::string::npos) << log;
  // The node before a failed createNode is not what ".tx" sets.
  EXPECT_NE(log.find(at + "6: "), std::string::npos) << log;
  EXPECT_NE(log.find(at + "8: "), std::string::npos) << log;
  EXPECT_EQ(errors(), 5);
  EXPECT_EQ(mel("objExists fromBlock").asInt(), 1);
  EXPECT_EQ(mel("objExists last").asInt(), 1);
  EXPECT_NE(log.find("read with 5 errors"), std::string::npos);
}

TEST_F(MaFileTest, SetAttrReadsTheFormsFilesWrite) {
  mel("createNode transform -n t; createNode mesh -n s -p t; createNode network -n n");
  // A plug that starts with a dot belongs to the selected node, so the select must come first.
  mel("select -r t; setAttr \".t\" -type \"double3\" 1 2 3");
  EXPECT_EQ(mel("getAttr t.t").asFloatArray(), (std::vector<double>{1, 2, 3}));
  // Three elements of three numbers take all nine values, and vt[2], the second in the range, gets
  // 2 2 2.
  mel("select -r s; setAttr -s 3 \".vt[1:3]\" 1 1 1 2 2 2 3 3 3");
  EXPECT_EQ(mel("getAttr s.vt[2]").asFloatArray(), (std::vector<double>{2, 2, 2}));
  // The range fixes how many numbers are needed: [0:9] needs 30 and gets 3, [0:1] needs 6 and gets
  // 7. Both too few and too many are refused.
  EXPECT_NE(melError("setAttr \"s.vt[0:9]\" 1 2 3").find("Not enough data"), std::string::npos);
  EXPECT_NE(melError("setAttr \"s.vt[0:1]\" 1 2 3 4 5 6 7").find("Too many values"), std::string::npos);
  EXPECT_NE(melError("setAttr \"s.vt[5:2]\" 1 2 3").find("Invalid index range"), std::string::npos);
  mel("addAttr -ln d -dt doubleArray n; addAttr -ln i -dt Int32Array n; addAttr -ln c -dt componentList n");
  mel("setAttr n.d -type doubleArray 3 0.5 1 1.5; setAttr n.i -type Int32Array 2 -4 9");
  EXPECT_EQ(mel("getAttr n.d").asFloatArray(), (std::vector<double>{0.5, 1, 1.5}));
  EXPECT_EQ(mel("getAttr n.i").asIntArray(), (std::vector<int>{-4, 9}));
  // The stated count is held against the values that follow it, so a huge number with two values
  // is refused.
  EXPECT_NE(melError("setAttr n.d -type doubleArray 2000000000 1 2").find("more than the values given"),
            std::string::npos);
  mel("setAttr n.c -type componentList 2 \"f[0:3]\" \"vtx[*]\"");
  EXPECT_NE(melError("setAttr n.c -type componentList 1 \"f[0:2000000000]\"").find("Too many component indices"),
            std::string::npos);
  // Aliases name plugs.
  mel("addAttr -ln w -at double -m n; addAttr -ln aal -dt attributeAlias n");
  // The list holds pairs of alias and plug, so n.second stands for n.w[1].
  mel("setAttr n.aal -type attributeAlias {\"first\",\"w[0]\",\"second\",\"w[1]\"}");
  mel("setAttr n.second 4");
  EXPECT_EQ(mel("getAttr n.w[1]").asFloat(), 4);
  // The transformation form of a matrix.
  mel("addAttr -ln xm -at matrix n");
  // The numbers start with scale 2 2 2, rotation 0 0 0, the rotation order and translation 1 2 3.
  // With no rotation m[0] is the x scale, and m[14] is the z translation in the last row.
  mel("setAttr n.xm -type matrix \"xform\" 2 2 2 0 0 0 0 1 2 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 1 1 1 yes");
  std::vector<double> m = mel("getAttr n.xm").asFloatArray();
  ASSERT_EQ(m.size(), 16u);
  EXPECT_EQ(m[0], 2);
  EXPECT_EQ(m[14], 3);
  // A mesh value.
  mel("addAttr -ln geo -dt mesh n");
  // Three points, three edges and one face whose loop uses edges 0, 1 and 2. Each edge is two
  // vertex numbers and a smoothness flag.
  mel("setAttr n.geo -type mesh \"v\" 3 0 0 0 1 0 0 0 1 0 \"vn\" 0 \"vt\" 0 \"e\" 3 0 1 \"hard\" 1 2 \"hard\" 2 0 "
      "\"hard\" \"face\" \"l\" 3 0 1 2 \"end\"");
  mel("connectAttr n.geo s.i");
  MSelectionList list;
  ASSERT_TRUE(list.add("s"));
  MDagPath path;
  ASSERT_TRUE(list.getDagPath(0, path));
  EXPECT_EQ(MFnMesh(path).numPolygons(), 1);
  EXPECT_EQ(MFnMesh(path).numVertices(), 3);
  // A history node of a type this host does not know, with its output cached.
  TempDir dir;
  fs::path file = dir.path() / "cached.ma";
  std::ofstream(file) << "createNode transform -n \"t\";\ncreateNode mesh -n \"s\" -p \"t\";\n"
                         "createNode polyExtrudeFace -n \"polyExtrudeFace1\";\n"
                         "\tsetAttr \".out\" -type \"mesh\" \"v\" 4 0 0 0 1 0 0 1 1 0 0 1 0 \"vn\" 0 \"vt\" 0 "
                         "\"e\" 4 0 1 \"hard\" 1 2 \"hard\" 2 3 \"hard\" 3 0 \"hard\" \"face\" \"l\" 4 0 1 2 3 \"end\";\n"
                         "connectAttr \"polyExtrudeFace1.out\" \"s.i\";\n";
  open(file);
  MSelectionList cached;
  ASSERT_TRUE(cached.add("s"));
  ASSERT_TRUE(cached.getDagPath(0, path));
  // The host can't compute the extrude, so these four points can come only from the mesh value
  // stored on its .out plug.
  EXPECT_EQ(MFnMesh(path).numVertices(), 4);
  MIntArray quad;
  MFnMesh(path).getPolygonVertices(0, quad);
  EXPECT_EQ(std::vector<int>(quad.begin(), quad.end()), (std::vector<int>{0, 1, 2, 3}));
  // One with nothing cached: the shape keeps the components the file stored.
  std::ofstream(file) << "createNode transform -n \"t\";\ncreateNode mesh -n \"s\" -p \"t\";\n"
                         "\tsetAttr -s 3 \".vt[0:2]\" 0 0 0 2 0 0 0 2 0;\n"
                         "\tsetAttr -s 3 \".ed[0:2]\" 0 1 0 1 2 0 2 0 0;\n"
                         "\tsetAttr \".fc[0]\" -type \"polyFaces\" f 3 0 1 2;\n"
                         "createNode polyBevel3 -n \"polyBevel1\";\n"
                         "connectAttr \"polyBevel1.out\" \"s.i\";\n";
  open(file);
  MSelectionList stored;
  ASSERT_TRUE(stored.add("s"));
  ASSERT_TRUE(stored.getDagPath(0, path));
  MFnMesh kept(path);
  EXPECT_EQ(kept.numPolygons(), 1);
  MPoint corner;
  // Vertex 1 is 2 0 0 in the stored .vt list. The connection from a node without output must not
  // replace the stored mesh with an empty one.
  kept.getPoint(1, corner);
  EXPECT_EQ(corner, MPoint(2, 0, 0));
}

TEST_F(MaFileTest, ValuesATypeCannotHoldAreRefused) {
  mel("createNode network -n n; addAttr -ln l -at long n; addAttr -ln s -at short n;"
      "addAttr -ln lim -at double -min 0 -max 1 n; addAttr -ln free -at double n; addAttr -ln f -at float n");
  struct Case {
    const char* command;
    bool ok;
  } cases[] = {{"setAttr n.l 2147483647", true},  {"setAttr n.l 2147483648", false}, {"setAttr n.l -2147483649", false},
               {"setAttr n.s 32768", false},      {"setAttr n.s -32768", true},      {"setAttr n.f 1e39", false},
               {"setAttr n.lim (sqrt(-1))", false}, {"setAttr n.free (sqrt(-1))", true}, {"setAttr n.lim 5", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(session().runMel(c.command).ok, c.ok);
  }
  // Two refused values came after this one was set, so a refusal must leave the old value in
  // place.
  EXPECT_EQ(mel("getAttr n.l").asInt(), 2147483647);
  EXPECT_EQ(mel("getAttr n.s").asInt(), -32768);
  EXPECT_EQ(mel("getAttr n.lim").asFloat(), 1);  // clamped to its limit
  // The API refuses the same values.
  MSelectionList list;
  ASSERT_TRUE(list.add("n"));
  MObject node;
  ASSERT_TRUE(list.getDependNode(0, node));
  MFnDependencyNode fn(node);
  EXPECT_FALSE(fn.findPlug("lim", true).setValue(std::nan("")));
  EXPECT_FALSE(fn.findPlug("l", true).setValue(3e9));
  // A double is accepted for a long attribute when it fits, so the refusal of 3e9 above is about
  // range and not about type.
  EXPECT_TRUE(fn.findPlug("l", true).setValue(-7.0));
  EXPECT_EQ(mel("getAttr n.l").asInt(), -7);
}

TEST_F(MaFileTest, TimeUnitFollowsCurrentUnit) {
  EXPECT_EQ(MTime::uiUnit(), MTime::kFilm);
  // 48 frames at film's 24 per second are two seconds, and at ntsc's 30 per second that is frame
  // 60. The unit change keeps the moment and converts the number.
  mel("currentTime 48");
  mel("currentUnit -t ntsc");
  EXPECT_EQ(MTime::uiUnit(), MTime::kNTSCFrame);
  EXPECT_EQ(mel("currentUnit -q -t").asString(), "ntsc");
  EXPECT_DOUBLE_EQ(mel("currentTime -q").asFloat(), 60);  // two seconds
  // An MTime made without a unit takes the current one, so the same code means a different length
  // of time after currentUnit.
  EXPECT_EQ(MTime(1.0).unit(), MTime::kNTSCFrame);
  EXPECT_NE(melError("currentUnit -t weekly").find("Invalid time unit"), std::string::npos);
  mel("currentUnit -l meter -a radian");
  EXPECT_EQ(mel("currentUnit -q -l -f").asString(), "meter");
  mel("file -f -new");
  EXPECT_EQ(MTime::uiUnit(), MTime::kFilm);
}

// ---- Hostile files ------------------------------------------------------------------------------

TEST_F(MaFileTest, HostileFilesStayBounded) {
  TempDir dir;
  // Each text strains one thing: counts far beyond the data and ids out of range, strings and
  // comments that never end, deep nesting, malformed names, a file that loads itself, and two
  // meshes that feed each other.
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"counts", "createNode mesh -n m -p t;\ncreateNode transform -n t;\ncreateNode mesh -n s -p t;\n"
                 "setAttr -s 2000000000 \".vt[0:1999999999]\" 1 2 3;\n"
                 "setAttr \".vt[999999990]\" 1 2 3;\n"
                 "setAttr \".fc[0]\" -type \"polyFaces\" f 2000000000 1 2;\n"
                 "setAttr \".fc[1]\" -type \"polyFaces\" f 3 0 1 99;\n"
                 "setAttr \".fc[2:4]\" -type \"polyFaces\" f 3 0 1 2 mu 0 3 0 1 2;\n"
                 "setAttr \".ed[0]\" 0 5 0;\n"},
      {"strings", "createNode network -n \"unterminated;\n/* and a comment that never ends"},
      {"braces", "setAttr \".x\" {{{{{{{{{{{{{{{{{{{{{{{{{{{{;\n((((((((((((((((;"},
      {"names", "createNode transform -n \"a b|c:::\";\ncreateNode network -n \":::\";\nselect -ne :;\n"
                "connectAttr \"...\" \"[[[\";\nsetAttr \".a[1:2:3]\" 1;\n"},
      {"self", "file -r -ns \"me\" \"self.ma\";\nfile -o \"self.ma\";\nfile -i \"self.ma\";\n"
               "source \"self.ma\";\nfile -f -new;\n"},
      {"meshcycle", "createNode transform -n t; createNode mesh -n a -p t; createNode mesh -n b -p t;\n"
                    "connectAttr a.o b.i; connectAttr b.o a.i;\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = dir.path() / (std::string(c.name) == "self" ? "self.ma" : std::string(c.name) + ".ma");
    std::ofstream(file) << c.text;
    session().reset();
    // The open itself has to succeed, however many statements inside the file fail; those failures
    // go to the log.
    EXPECT_TRUE(session().runMel("file -f -o \"" + file.string() + "\"").ok);
    if (std::string(c.name) == "self") {
      EXPECT_NE(session().logText().find("references itself"), std::string::npos) << session().logText();
    }
    // Reading every mesh stays bounded too.
    MSelectionList all;
    all.add("*");
    for (unsigned i = 0; i < all.length(); ++i) {
      MDagPath p;
      // getDagPath fails for nodes outside the DAG, and the test then stops before it uses p.
      // Asking for the vertex count makes the mesh evaluate, which for the pair in meshcycle means
      // a loop that has to end.
      if (all.getDagPath(i, p) && p.hasFn(MFn::kMesh)) MFnMesh(p).numVertices();
    }
  }
}

TEST_F(MaFileTest, SourceReadsSceneFilesAndWritesCanBeTurnedOff) {
  // source of a .ma reads it as a scene file: kept attributes, relative names.
  mel("source \"" + (kScenes / "instance.ma").string() + "\"");
  EXPECT_EQ(mel("objExists pCube2").asInt(), 1);
  EXPECT_EQ(mel("getAttr pCubeShape1.dcc").asString(), "Ambient+Diffuse");
  TempDir dir;
  fs::path file = dir.path() / "out.ma";
  mel("file -rename \"" + file.string() + "\"");
  // With writing off, both a save and an export must be refused, and the check on the file shows
  // that nothing was left on disk.
  session().setFileWritesAllowed(false);
  EXPECT_NE(melError("file -s").find("Writing files is turned off"), std::string::npos);
  EXPECT_NE(melError("file -ea -type \"mayaAscii\" \"" + file.string() + "\"").find("turned off"), std::string::npos);
  EXPECT_FALSE(fs::exists(file));
  // reset() gives write permission back and starts a fresh session, so the scene has to be named
  // again before it is saved.
  session().reset();
  mel("file -rename \"" + file.string() + "\"; file -s");
  EXPECT_TRUE(fs::exists(file));
}
