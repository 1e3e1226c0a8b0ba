#include "lights/MarloxIBL.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>
#include <maya/MTextureManager.h>
#include <maya/MViewport2Renderer.h>

const MTypeId MarloxIBL::id(kTypeIdValue);
const MString MarloxIBL::kTypeName("QELIBL");

MObject MarloxIBL::filePath;
MObject MarloxIBL::intensity;
MObject MarloxIBL::display;
MObject MarloxIBL::portal;

MarloxIBL::~MarloxIBL() { releaseTexture(); }

void MarloxIBL::releaseTexture() {
  if (!texture_) return;
  if (MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer())
    if (MHWRender::MTextureManager* textures = renderer->getTextureManager()) textures->releaseTexture(texture_);
  texture_ = nullptr;
}

MStatus MarloxIBL::compute(const MPlug&, MDataBlock&) { return MS::kUnknownParameter; }

void MarloxIBL::draw(M3dView& view, const MDagPath&, M3dView::DisplayStyle style, M3dView::DisplayStatus) {
  const MObject node = thisMObject();
  MStatus status;
  const MString path = MPlug(node, filePath).asString();
  float gain = MPlug(node, intensity).asFloat(&status);
  if (!status) gain = 1.0f;
  bool shown = MPlug(node, display).asBool(&status);
  if (!status) shown = true;
  (void)gain;

  // Without an OpenGL context there is nothing to draw into.
  if (!view.beginGL()) return;
  if (style != M3dView::kWireFrame && shown && path != cachedFilePath_) {
    releaseTexture();
    cachedFilePath_ = path;
    MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
    if (!path.isEmpty() && renderer && renderer->getTextureManager())
      texture_ = renderer->getTextureManager()->acquireTexture(path, MFnDependencyNode(node).name(), 0, true,
                                                               MString(), -1);
  }
  view.endGL();
}

bool MarloxIBL::isBounded() const { return true; }

MBoundingBox MarloxIBL::boundingBox() const { return MBoundingBox(MPoint(-1, -1, -1), MPoint(1, 1, 1)); }

void* MarloxIBL::creator() { return new MarloxIBL(); }

MStatus MarloxIBL::initialize() {
  MFnTypedAttribute typed;
  filePath = typed.create("filePath", "f", MFnData::kString);
  typed.setStorable(true);
  typed.setReadable(true);
  typed.setWritable(true);
  typed.setUsedAsFilename(true);
  addAttribute(filePath);

  MFnNumericAttribute numeric;
  intensity = numeric.create("intensity", "i", MFnNumericData::kFloat, 1.0);
  numeric.setSoftMin(0.0);
  numeric.setSoftMax(10.0);
  numeric.setKeyable(true);
  numeric.setStorable(true);
  numeric.setReadable(true);
  numeric.setWritable(true);
  addAttribute(intensity);

  display = numeric.create("display", "d", MFnNumericData::kBoolean, 1.0);
  numeric.setKeyable(true);
  numeric.setStorable(true);
  numeric.setReadable(true);
  numeric.setWritable(true);
  addAttribute(display);

  MFnMessageAttribute message;
  portal = message.create("portal", "p");
  addAttribute(portal);
  return MS::kSuccess;
}
