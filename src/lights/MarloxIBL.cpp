/*
 * Draws the image-based light in the legacy viewport with fixed client arrays and declares the
 * node's attributes. Each draw reads path, intensity and display from the plugs, brings the cached
 * texture in line with the path, and then draws either the textured ball or the wire sphere. The
 * texture and the shader program are kept on the node between draws, and the destructor gives the
 * texture back to the texture manager.
 */
#include "lights/MarloxIBL.h"

#include <string>

#include <GL/glew.h>

#include <maya/MFnDependencyNode.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>
#include <maya/MTextureManager.h>
#include <maya/MViewport2Renderer.h>

#include "lights/GLSLProgram.h"
#include "lights/LocatorSphere.h"

namespace {

// The textured sphere's programs: flip t and shift s by 0.3 as the
// Viewport 2.0 shader does; the colour stays linear.
const char* const kVertexSource =
    "#version 110\n"
    "void main() {\n"
    "  gl_Position = ftransform();\n"
    "  gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "  gl_TexCoord[0].t = 1.0 - gl_TexCoord[0].t;\n"
    "  gl_TexCoord[0].s = gl_TexCoord[0].s + 0.3;\n"
    "}\n";
// The two uniform names must match the strings looked up in draw. Intensity multiplies all four
// channels, alpha included.
const char* const kFragmentSource =
    "#version 110\n"
    "uniform sampler2D texture1;\n"
    "uniform float intensity;\n"
    "void main() {\n"
    "  vec4 color = texture2D(texture1, gl_TexCoord[0].st) * intensity;\n"
    "  gl_FragColor = color;\n"
    "}\n";

}  // namespace

const MTypeId MarloxIBL::id(kTypeIdValue);
const MString MarloxIBL::kTypeName("QELIBL");

MObject MarloxIBL::filePath;
MObject MarloxIBL::intensity;
MObject MarloxIBL::display;
MObject MarloxIBL::portal;

MarloxIBL::MarloxIBL() = default;
MarloxIBL::~MarloxIBL() { releaseTexture(); }

// Hands the texture back to the manager and clears the pointer, so a second call does nothing. If
// the renderer or its manager is already gone, the pointer is simply dropped.
void MarloxIBL::releaseTexture() {
  if (!texture_) return;
  if (MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer())
    if (MHWRender::MTextureManager* textures = renderer->getTextureManager()) textures->releaseTexture(texture_);
  texture_ = nullptr;
}

// The node computes no outputs, and this return value tells Maya that the plug was not handled
// here.
MStatus MarloxIBL::compute(const MPlug&, MDataBlock&) { return MS::kUnknownParameter; }

void MarloxIBL::draw(M3dView& view, const MDagPath&, M3dView::DisplayStyle style, M3dView::DisplayStatus) {
  const MObject node = thisMObject();
  MStatus status;
  const MString path = MPlug(node, filePath).asString();
  float gain = MPlug(node, intensity).asFloat(&status);
  // A plug that cannot be read falls back to the same value as the attribute's default, here 1 and
  // below true.
  if (!status) gain = 1.0f;
  bool shown = MPlug(node, display).asBool(&status);
  if (!status) shown = true;

  // Without an OpenGL context there is nothing to draw into.
  if (!view.beginGL()) return;
  // Server and client state are saved separately because the vertex array settings live on the
  // client side. Everything enabled or bound below is undone by the two pops, so it does not leak
  // into Maya's own drawing.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  bool textured = false;
  if (style != M3dView::kWireFrame && shown) {
    if (!program_) {
      // Built once per node, whether it succeeds or not.
      program_ = std::make_unique<GLSLProgram>();
      program_->build(kVertexSource, kFragmentSource, std::string());
    }
    // The texture is fetched only when the path differs from the last one seen, not on every draw.
    // The old one must be released before the pointer is overwritten. The cached path starts
    // empty, so a node that never had a path goes straight to the wire sphere.
    if (path != cachedFilePath_) {
      releaseTexture();
      cachedFilePath_ = path;
      MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
      if (!path.isEmpty() && renderer && renderer->getTextureManager())
        texture_ = renderer->getTextureManager()->acquireTexture(path, MFnDependencyNode(node).name(), 0, true,
                                                                 MString(), -1);
    }
    if (texture_) {
      textured = true;
      const void* handle = texture_->resourceHandle();
      // For OpenGL the resource handle points to the texture name, hence the dereference; a null
      // handle becomes name 0, which is no texture.
      const GLuint name = handle ? *static_cast<const GLuint*>(handle) : 0;
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, name);
      const bool programBound = program_->bind();
      // glUniform calls act on the program currently bound, so they must follow a successful bind.
      // The sampler gets 0 for texture unit 0. If binding fails, the ball is still drawn, but
      // without the intensity and the coordinate changes made in the shaders.
      if (programBound) {
        glUniform1i(glGetUniformLocation(program_->programId(), "texture1"), 0);
        glUniform1f(glGetUniformLocation(program_->programId(), "intensity"), gain);
      }
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      // A stride of 0 means tightly packed floats, three per position and two per texture
      // coordinate. OpenGL reads these arrays during the draw call itself.
      glVertexPointer(3, GL_FLOAT, 0, LocatorSphere::texturedPositions().data());
      glTexCoordPointer(2, GL_FLOAT, 0, LocatorSphere::texturedUVs().data());
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(LocatorSphere::kTexturedVertexCount), GL_UNSIGNED_INT,
                     LocatorSphere::texturedIndices().data());
      if (programBound) program_->unbind();
    }
  }
  // The wire sphere is the fallback for four cases: wireframe style, display switched off, an
  // empty path and a texture that could not be acquired. Switching display off therefore hides the
  // image but not the locator.
  if (!textured) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, LocatorSphere::vertices().data());
    glDrawElements(GL_LINES, static_cast<GLsizei>(LocatorSphere::kWireIndexCount), GL_UNSIGNED_INT,
                   LocatorSphere::wireIndices().data());
  }
  // The pops run in the reverse order of the pushes and must come before endGL.
  glPopClientAttrib();
  glPopAttrib();
  view.endGL();
}

bool MarloxIBL::isBounded() const { return true; }

// This box encloses the sphere of radius 1 in the node's local space.
MBoundingBox MarloxIBL::boundingBox() const { return MBoundingBox(MPoint(-1, -1, -1), MPoint(1, 1, 1)); }

void* MarloxIBL::creator() { return new MarloxIBL(); }

MStatus MarloxIBL::initialize() {
  MFnTypedAttribute typed;
  filePath = typed.create("filePath", "f", MFnData::kString);
  typed.setStorable(true);
  typed.setReadable(true);
  typed.setWritable(true);
  // This marks the string as a file name, so that Maya treats it as a path.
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

  // From here the function set refers to display, so the intensity settings above have to be
  // complete.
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
