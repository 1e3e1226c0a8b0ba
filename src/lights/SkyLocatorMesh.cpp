/*
 * Builds the sky locator as one list of line segments and hands it to either viewport. A refresh
 * updates the sky builder, compares the sun's direction with that of the last build and, if it
 * moved enough, writes the compass first and the sun after it into the shared vertex and index
 * lists. Both drawing paths only copy those lists, so they show nothing until a refresh has filled
 * them. Each pair of indices is one segment.
 */
#include "lights/SkyLocatorMesh.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <GL/gl.h>

#include <maya/M3dView.h>
#include <maya/MHWGeometry.h>
#include <maya/MRenderItem.h>

#include "lights/LocatorSphere.h"

using namespace MHWRender;

namespace {

// A corner of the star in polar form. Angles turn from +X towards +Z, and a radius of 150 comes to
// 7.5 units, 50 to 2.5.
struct StarPoint {
  float angle;   // degrees
  float radius;  // in twentieths of a unit
};

// The short points' radius is the single-precision value just above 30.
const float kShort = std::nextafter(30.0f, 31.0f);

const StarPoint kStar[16] = {{0, 150},   {27, kShort},  {45, 50},  {63, kShort},  {90, 150},  {117, kShort},
                             {135, 50},  {153, kShort}, {180, 150}, {207, kShort}, {225, 50}, {243, kShort},
                             {270, 150}, {297, kShort}, {315, 50},  {333, kShort}};

}  // namespace

// The builder serves only for the sun's direction here: no pixels are computed, so the image size
// costs no memory.
SkyLocatorMesh::SkyLocatorMesh(const MObject& skyNode) : builder_(skyNode, 1024, 1024) {}

SkyLocatorMesh::~SkyLocatorMesh() = default;

bool SkyLocatorMesh::refresh() {
  // The result is not used, because it leaves out changes of the azimuth, which do move the sun
  // here.
  builder_.refresh();
  const MFloatVector d = builder_.getSunDirection();
  // A move that is not a number counts as none, so a broken direction does
  // not rebuild the mesh at every frame.
  const float moved = (d - lastSunDirection_).length();
  // Written as a negation so that a NaN returns too. The stored direction starts at zero, a whole
  // unit from any real one, so the first refresh builds; for unit vectors 0.001 is about 0.06
  // degrees.
  if (!(moved >= 0.001f)) return false;
  vertices_.clear();
  indices_.clear();
  vertices_.reserve(kSunLineVertexCount + kSunSphereVertexCount + kCompassVertexCount);
  indices_.reserve(kSunLineIndexCount + kSunSphereIndexCount + kCompassIndexCount);
  // The compass must come first, as its indices count from vertex 0.
  buildCompass();
  buildSun(d);
  // Stored only on a rebuild, so small moves add up until they pass the threshold.
  lastSunDirection_ = d;
  return true;
}

void SkyLocatorMesh::buildCompass() {
  for (std::uint32_t i = 0; i < 16; ++i) {
    const float a = kStar[i].angle * 3.1415927f / 180.0f;
    const float r = kStar[i].radius * 0.05f;
    vertices_.emplace_back(std::cos(a) * r, kHeight, std::sin(a) * r);
    indices_.push_back(i);
    // Each corner but the first ends one segment and starts the next: 0, 1, 1, 2 and so on to 15,
    // 15, and the closing 0 makes 32 indices for 16 segments.
    if (i > 0) indices_.push_back(i);
  }
  indices_.push_back(0);
  // The letter N, north of the star.
  vertices_.emplace_back(-0.25f, kHeight, -8.0f);
  vertices_.emplace_back(-0.25f, kHeight, -8.5f);
  vertices_.emplace_back(0.25f, kHeight, -8.0f);
  vertices_.emplace_back(0.25f, kHeight, -8.5f);
  // Three strokes: up the left side, diagonally down to the right, and up the right side. The
  // numbers rely on the star having taken vertices 0 to 15.
  for (std::uint32_t i : {16u, 17u, 17u, 18u, 18u, 19u}) indices_.push_back(i);
}

void SkyLocatorMesh::buildSun(const MFloatVector& direction) {
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  const MFloatVector up(0.0f, kHeight, 0.0f);
  const MFloatVector centre = direction * 7.5f;
  const auto& sphere = LocatorSphere::vertices();
  for (std::size_t i = 0; i < LocatorSphere::kVertexCount; ++i) {
    const MFloatVector p(sphere[3 * i], sphere[3 * i + 1], sphere[3 * i + 2]);
    vertices_.push_back(p * 0.5f + centre + up);
  }
  // The sphere's own indices count from 0, so they are moved past the compass vertices, 20 of
  // them.
  for (std::uint32_t index : LocatorSphere::wireIndices()) indices_.push_back(index + base);
  vertices_.push_back(up);
  // Ends half a unit short of the sphere's centre.
  vertices_.push_back(direction * 7.0f + up);
  // The line's two vertices follow the sphere's, so kSunSphereVertexCount has to equal
  // LocatorSphere::kVertexCount or the line would join the wrong points.
  indices_.push_back(base + kSunSphereVertexCount);
  indices_.push_back(base + kSunSphereVertexCount + 1);
}

void SkyLocatorMesh::drawLegacy(M3dView& view) const {
  // Without an OpenGL context there is nothing to draw into.
  if (!view.beginGL()) return;
  std::vector<float> points;
  // Packed as plain triples, which the stride of 0 below expects. OpenGL keeps only the pointer,
  // so the array must live until the draw call.
  points.reserve(vertices_.size() * 3);
  for (const MFloatVector& v : vertices_) {
    points.push_back(v.x);
    points.push_back(v.y);
    points.push_back(v.z);
  }
  // Both state stacks are restored before endGL, so the host's OpenGL state survives the drawing.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, points.data());
  glDrawElements(GL_LINES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, indices_.data());
  glPopClientAttrib();
  glPopAttrib();
  view.endGL();
}

void SkyLocatorMesh::populate(const MGeometryRequirements& requirements, const MRenderItemList& items,
                              MGeometry& geometry) const {
  const MVertexBufferDescriptorList& descriptors = requirements.vertexRequirements();
  for (int i = 0; i < descriptors.length(); ++i) {
    MVertexBufferDescriptor descriptor;
    if (!descriptors.getDescriptor(i, descriptor) || descriptor.semantic() != MGeometry::kPosition) continue;
    MVertexBuffer* buffer = geometry.createVertexBuffer(descriptor);
    auto* out = buffer ? static_cast<float*>(buffer->acquire(static_cast<unsigned>(vertices_.size()), true)) : nullptr;
    if (out) {
      float* next = out;
      for (const MFloatVector& v : vertices_) {
        *next++ = v.x;
        *next++ = v.y;
        *next++ = v.z;
      }
      buffer->commit(out);
    }
    // Only the first position stream is filled, and the search ends there even if its buffer could
    // not be had.
    break;
  }
  for (int i = 0; i < items.length(); ++i) {
    const MRenderItem* item = items.itemAt(i);
    MIndexBuffer* buffer = item ? geometry.createIndexBuffer(MGeometry::kUnsignedInt32) : nullptr;
    auto* out = buffer ? static_cast<std::uint32_t*>(buffer->acquire(static_cast<unsigned>(indices_.size()), true))
                       : nullptr;
    // An item without a buffer is passed over and the others still get theirs.
    if (!out) continue;
    if (!indices_.empty()) std::memcpy(out, indices_.data(), sizeof(std::uint32_t) * indices_.size());
    buffer->commit(out);
    item->associateWithIndexBuffer(buffer);
  }
}
