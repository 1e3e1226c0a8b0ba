/*
 * Draws an IES light's outline in the legacy viewport and declares the node's attributes.
 * IESLightDrawAttributes::read takes a snapshot of the plugs, and refreshDrawState copies it into
 * the draw state, from which draw takes its outline, rotation and scale. Both draw and compute go
 * through refreshDrawState, but only draw creates the state, so compute has nothing to refresh
 * before the first draw. The inputs of that snapshot are tied to meshRepresentationUpdated at the
 * end of initialize.
 */
#include "lights/MarloxIESLightLocator.h"

#include <vector>

#include <GL/gl.h>

#include <maya/MEulerRotation.h>
#include <maya/MMatrix.h>

#include <maya/MDataBlock.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>

#include "lights/LightAttributeFlags.h"
#include "shell/MayaStatus.h"

namespace {

constexpr const char* kSource = "IES/MarloxIESLight";

// Leaves value untouched when the attribute is missing or cannot be read, so the caller's default
// survives. The type of value selects the matching MPlug::getValue overload.
template <typename T>
void readPlug(const MFnDependencyNode& fn, const char* name, T& value) {
  MStatus status;
  MPlug plug = fn.findPlug(name, true, &status);
  if (!status || plug.isNull()) return;
  T read = value;
  if (plug.getValue(read)) value = read;
}

// The local function set ends with this call, so callers attach their own with setObject before
// setting limits or flags.
MObject floatAttribute(const char* name, const char* shortName, double value) {
  MFnNumericAttribute fn;
  return fn.create(name, shortName, MFnNumericData::kFloat, value);
}

}  // namespace

// Plugs are looked up by name rather than through the class's static attributes, so the names here
// must match those given in initialize. An object that is not a dependency node yields the
// struct's defaults.
IESLightDrawAttributes IESLightDrawAttributes::read(const MObject& node) {
  IESLightDrawAttributes a;
  MStatus status;
  MFnDependencyNode fn(node, &status);
  if (!status) return a;
  readPlug(fn, "iesFile", a.iesFile);
  readPlug(fn, "areaWidth", a.areaWidth);
  readPlug(fn, "display", a.display);
  readPlug(fn, "xRotation", a.rotation[0]);
  readPlug(fn, "yRotation", a.rotation[1]);
  readPlug(fn, "zRotation", a.rotation[2]);
  return a;
}

const MTypeId MarloxIESLightLocator::id(kTypeIdValue);
const MString MarloxIESLightLocator::kTypeName("QELIES");

MObject MarloxIESLightLocator::meshRepresentationUpdated;
MObject MarloxIESLightLocator::iesFile;
MObject MarloxIESLightLocator::areaWidth;
MObject MarloxIESLightLocator::xRotation;
MObject MarloxIESLightLocator::yRotation;
MObject MarloxIESLightLocator::zRotation;
MObject MarloxIESLightLocator::intensity;
MObject MarloxIESLightLocator::display;
MObject MarloxIESLightLocator::color;

MarloxIESLightLocator::MarloxIESLightLocator() = default;
MarloxIESLightLocator::~MarloxIESLightLocator() = default;

// Does nothing until draw has made the state. The force argument goes on to updateIESOutline, and
// it is true only for the first refresh of a newly made state.
void MarloxIESLightLocator::refreshDrawState(bool force) {
  if (!state_) return;
  const IESLightDrawAttributes a = IESLightDrawAttributes::read(thisMObject());
  state_->display = a.display;
  state_->scale = a.areaWidth;
  updateIESOutline(state_->outline, a.iesFile, force);
  for (unsigned i = 0; i < 3; ++i) state_->setRotation(i, a.rotation[i]);
}

MStatus MarloxIESLightLocator::compute(const MPlug& plug, MDataBlock& data) {
  if (plug.attribute() == meshRepresentationUpdated) {
    refreshDrawState(false);
    data.setClean(plug);
  }
  return MS::kUnknownParameter;
}

void MarloxIESLightLocator::draw(M3dView& view, const MDagPath&, M3dView::DisplayStyle, M3dView::DisplayStatus) {
  if (!state_) {
    state_ = std::make_unique<IESLightDrawState>();
    refreshDrawState(true);
  } else {
    refreshDrawState(false);
  }
  // Leaving before beginGL means there is no context or matrix to restore.
  if (!state_->display) return;
  // Without an OpenGL context there is nothing to draw into.
  if (!view.beginGL()) return;
  const IESOutline& outline = state_->outline;
  // The vertices are copied into packed floats because glVertexPointer is given a stride of 0. The
  // vector must outlive glDrawElements, which reads straight from it.
  std::vector<float> points;
  points.reserve(outline.vertices.size() * 3);
  for (const MFloatVector& v : outline.vertices) {
    points.push_back(v.x);
    points.push_back(v.y);
    points.push_back(v.z);
  }
  // Pi divided by 180: the attributes are in degrees while MEulerRotation takes radians, so 90
  // becomes about 1.5708.
  constexpr double kDegreesToRadians = 0.017453292;
  const MMatrix rotation = MEulerRotation(state_->rotation(0) * kDegreesToRadians,
                                          state_->rotation(1) * kDegreesToRadians,
                                          state_->rotation(2) * kDegreesToRadians, MEulerRotation::kXYZ)
                               .asMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // Row-vector matrices: their rows are OpenGL's columns.
  glMultMatrixd(&rotation.matrix[0][0]);
  // OpenGL applies the last matrix call first, so the outline is scaled and then rotated. The
  // factor is areaWidth for all three axes: 2 doubles the outline, and 0 shrinks it to a point.
  glScalef(state_->scale, state_->scale, state_->scale);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  // An outline without indices draws nothing, but the matrix and attribute pops below still run.
  if (!outline.indices.empty()) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, points.data());
    glDrawElements(GL_LINES, static_cast<GLsizei>(outline.indices.size()), GL_UNSIGNED_INT, outline.indices.data());
  }
  glPopClientAttrib();
  glPopAttrib();
  // glPopMatrix works on whichever stack is current, so the modelview stack is selected again to
  // balance the push above.
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  view.endGL();
}

bool MarloxIESLightLocator::isBounded() const { return true; }

MBoundingBox MarloxIESLightLocator::boundingBox() const {
  return MBoundingBox(MPoint(-1, -1, -1), MPoint(1, 1, 1));
}

void* MarloxIESLightLocator::creator() { return new MarloxIESLightLocator(); }

MStatus MarloxIESLightLocator::initialize() {
  MFnNumericAttribute numeric;
  // This attribute is a signal rather than a setting: it is hidden, cannot be keyed and is not
  // saved with the scene.
  meshRepresentationUpdated = numeric.create("meshRepresentationUpdated", "mru", MFnNumericData::kBoolean, 0.0);
  numeric.setKeyable(false);
  numeric.setStorable(false);
  numeric.setReadable(true);
  numeric.setWritable(true);
  numeric.setInternal(true);
  numeric.setHidden(true);
  addAttribute(meshRepresentationUpdated);

  MFnTypedAttribute typed;
  iesFile = typed.create("iesFile", "ies", MFnData::kString);
  typed.setStorable(true);
  typed.setReadable(true);
  typed.setWritable(true);
  typed.setUsedAsFilename(true);
  addAttribute(iesFile);

  areaWidth = floatAttribute("areaWidth", "aw", 1.0);
  numeric.setObject(areaWidth);
  // The hard limits reject values outside 0 to 100, while the soft maximum only sets the slider's
  // initial end. A width of 5 can therefore be entered although the slider stops at 2.
  numeric.setMin(0.0);
  numeric.setMax(100.0);
  numeric.setSoftMax(2.0);
  setLightAttributeFlags(numeric);
  addAttribute(areaWidth);

  // The pointer and name arrays run in parallel, so the order x, y, z must be the same in both.
  MObject* rotations[3] = {&xRotation, &yRotation, &zRotation};
  const char* names[3][2] = {{"xRotation", "rtx"}, {"yRotation", "rty"}, {"zRotation", "rtz"}};
  for (int i = 0; i < 3; ++i) {
    *rotations[i] = floatAttribute(names[i][0], names[i][1], 0.0);
    numeric.setObject(*rotations[i]);
    // Only soft limits are set, so an angle such as 270 is still accepted.
    numeric.setSoftMin(-180.0);
    numeric.setSoftMax(180.0);
    setLightAttributeFlags(numeric);
    addAttribute(*rotations[i]);
  }

  intensity = floatAttribute("intensity", "i", 1.0);
  // The function set still holds zRotation from the loop, so it must be moved to intensity before
  // the limits are set.
  numeric.setObject(intensity);
  numeric.setMin(0.0);
  numeric.setMax(1000.0);
  numeric.setSoftMax(2.0);
  setLightAttributeFlags(numeric);
  addAttribute(intensity);

  display = numeric.create("display", "d", MFnNumericData::kBoolean, 1.0);
  numeric.setKeyable(true);
  numeric.setStorable(true);
  numeric.setReadable(true);
  numeric.setWritable(true);
  addAttribute(display);

  color = numeric.createColor("color", "fcol");
  MARLOX_CHECK_MSTATUS(numeric.setDefault(1.0f, 1.0f, 1.0f), kSource);
  setLightAttributeFlags(numeric);
  addAttribute(color);

  // These are the six values that IESLightDrawAttributes::read fetches. Intensity and color are
  // left out because the drawing does not use them. A new input to the drawing has to be added
  // both here and in read, and the loop must follow the addAttribute calls, since attributeAffects
  // needs attributes that already belong to the node.
  for (MObject* input : {&iesFile, &display, &areaWidth, &xRotation, &yRotation, &zRotation})
    attributeAffects(*input, meshRepresentationUpdated);
  return MS::kSuccess;
}
