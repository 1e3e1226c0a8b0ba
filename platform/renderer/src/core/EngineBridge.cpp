/*
 * Translates registry records into the render engine's plain structures and calls the context's
 * engine through its function pointers. Every entry point first looks up that engine and stops
 * early when there is none. For a render pass, renderContext collects the bound frame buffers,
 * creates the renderer on first need and builds a SceneDescription, which walks from the scene to
 * its shapes, lights, materials and images and records each mesh, image and node once. Composites
 * are flattened from a graph into an array in a similar way. What the engine receives are mostly
 * borrowed pointers, so the owning records and local stores must outlive the call.
 */
#include "core/EngineBridge.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/NodeTypes.h"

namespace qelsdk {

namespace {

// An index below zero or past the end of the list gives null, which callers test before any engine
// call. The pointer refers to an element of reg.engines, so it holds only while that list is left
// alone.
const Engine* engineOf(Registry& reg, const Record& context) {
  if (context.engine < 0 || static_cast<std::size_t>(context.engine) >= reg.engines.size()) return nullptr;
  return &reg.engines[static_cast<std::size_t>(context.engine)];
}

const qeltest::Param* param(const Record& r, const std::string& name) {
  auto it = r.view.params.find(name);
  return it == r.view.params.end() ? nullptr : &it->second;
}

// The fallback applies per index, not per parameter: if only two values are stored, indexes 0 and
// 1 read them and index 2 still gives the fallback.
float paramFloat(const Record& r, const std::string& name, float fallback, std::size_t index = 0) {
  const qeltest::Param* p = param(r, name);
  return p && p->f.size() > index ? p->f[index] : fallback;
}

// A parameter of the right name but another type counts as unset and yields the fallback; nothing
// is converted.
qel_uint paramUint(const Record& r, const std::string& name, qel_uint fallback) {
  const qeltest::Param* p = param(r, name);
  return p && p->type == "uint" ? p->u : fallback;
}

// Exactly 16 values are needed; a missing or shorter list gives the identity, so out is filled in
// every case.
void copyTransform(const Record& r, float out[16]) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const qeltest::Param* p = param(r, "transform");
  std::memcpy(out, p && p->f.size() == 16 ? p->f.data() : identity, sizeof(identity));
}

kelvane_id idOf(const void* handle) { return static_cast<kelvane_id>(toId(handle)); }

// The scene description of one render call, with the storage its records
// point into.
class SceneDescription {
 public:
  // The order matters: finish() takes the addresses of the vectors' storage, so it must run after
  // the last record has been added. A context without a scene still gets settings and a default
  // camera, with all lists empty.
  SceneDescription(Registry& reg, const Record& context) : reg_(reg) {
    describeSettings(context);
    Record* scene = reg.find(linkOf(context, "scene"));
    if (scene) describeScene(*scene);
    else describeCamera(nullptr);
    finish();
  }

  // Its pointers lead into this object's own vectors, so it is usable only while this object
  // lives, and a copy of the object would still point at the original's storage.
  kelvane_scene scene{};

 private:
  void describeSettings(const Record& c) {
    kelvane_settings& s = scene.settings;
    s.render_mode = paramUint(c, "rendermode", KELVANE_MODE_GLOBAL_ILLUMINATION);
    s.max_recursion = paramUint(c, "maxRecursion", 8);
    s.filter_type = paramUint(c, "imagefilter.type", 1);
    // The filter type is the index into this table, and the name picks which radius parameter is
    // read. Type 3 reads "imagefilter.gaussian.radius" with a default of 1.5; type 1 or an unknown
    // type reads the box radius with a default of 0.5.
    static const char* const names[] = {"box", "box", "triangle", "gaussian", "mitchell", "lanczos", "blackmanharris"};
    const char* name = s.filter_type >= 1 && s.filter_type <= 6 ? names[s.filter_type] : "box";
    s.filter_radius = paramFloat(c, std::string("imagefilter.") + name + ".radius",
                                 s.filter_type >= 2 && s.filter_type <= 6 ? 1.5f : 0.5f);
    s.samples = paramUint(c, "aasamples", 1);
    // The default is the largest finite float, so no finite radiance exceeds it until the context
    // sets a lower clamp.
    s.radiance_clamp = paramFloat(c, "radianceclamp", 3.40282347e38f);
    s.texture_gamma = paramFloat(c, "texturegamma", 1.0f);
    s.seed = paramUint(c, "randseed", 0);
    s.thread_limit = paramUint(c, "threadlimit", 0);
  }

  // Defaults are written first and then serve as the fallbacks, so a null camera and a camera with
  // no parameters set come out the same.
  void describeCamera(const Record* cam) {
    kelvane_camera& k = scene.camera;
    k.mode = QEL_CAMERA_MODE_PERSPECTIVE;
    k.focal_length = 35;
    k.focus_distance = 1;
    k.fstop = 3.40282347e38f;
    k.sensor[0] = 36;
    k.sensor[1] = 24;
    k.ortho[0] = k.ortho[1] = 1;
    k.exposure = 1;
    // Nine floats in a row: eye, target and up vector, three each. The default stands at the
    // origin and looks down -Z with +Y up; entries missing from "lookAt" keep these values one by
    // one.
    float look[9] = {0, 0, 0, 0, 0, -1, 0, 1, 0};
    if (cam) {
      k.mode = paramUint(*cam, "mode", k.mode);
      k.focal_length = paramFloat(*cam, "focalLength", k.focal_length);
      k.focus_distance = paramFloat(*cam, "focusDistance", k.focus_distance);
      k.fstop = paramFloat(*cam, "fStop", k.fstop);
      k.sensor[0] = paramFloat(*cam, "sensorSize", k.sensor[0], 0);
      k.sensor[1] = paramFloat(*cam, "sensorSize", k.sensor[1], 1);
      k.ortho[0] = paramFloat(*cam, "orthoWidth", k.ortho[0]);
      k.ortho[1] = paramFloat(*cam, "orthoHeight", k.ortho[1]);
      k.aperture_blades = paramUint(*cam, "apertureBlades", 0);
      k.exposure = paramFloat(*cam, "exposure", k.exposure);
      for (int i = 0; i < 9; ++i) look[i] = paramFloat(*cam, "lookAt", look[i], static_cast<std::size_t>(i));
    }
    std::memcpy(k.eye, look, 3 * sizeof(float));
    std::memcpy(k.at, look + 3, 3 * sizeof(float));
    std::memcpy(k.up, look + 6, 3 * sizeof(float));
  }

  // Walks everything the scene links to. Shapes, lights and images whose handles no longer resolve
  // are passed over, so a partly built scene still gives a description.
  void describeScene(const Record& s) {
    describeCamera(reg_.find(linkOf(s, "camera")));
    std::vector<void*> shapes = listOf(s, "shapes");
    std::map<void*, qel_uint> groups;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      Record* r = reg_.find(shapes[i]);
      if (!r || !isShapeKind(r->kind)) continue;
      if (paramUint(*r, "visibility", 1) == 0) continue;
      // An instance lends its own transform, materials and flags to the prototype's mesh. The
      // prototype must itself be a mesh with data: an instance of an instance is skipped by the
      // next test.
      Record* mesh = r->kind == Kind::Instance ? reg_.find(linkOf(*r, "prototype")) : r;
      if (!mesh || mesh->kind != Kind::Mesh || !mesh->mesh) continue;
      describeMesh(*mesh);
      kelvane_shape k{};
      k.id = idOf(r->view.handle);
      k.mesh = idOf(mesh->view.handle);
      copyTransform(*r, k.transform);
      void* material = linkOf(*r, "material");
      // The material id is set only once the material has been described; otherwise it stays zero
      // from the initializer, and the shape never names a material that is absent from the lists
      // because its handle is unknown.
      if (material && describeMaterial(material)) k.material = idOf(material);
      void* volume = linkOf(*r, "volumeMaterial");
      if (volume && describeMaterial(volume)) k.volume_material = idOf(volume);
      if (paramUint(*r, "visibilityPrimaryOnly", 1)) k.flags |= KELVANE_SHAPE_PRIMARY_VISIBLE;
      if (paramUint(*r, "shadow", 1)) k.flags |= KELVANE_SHAPE_CASTS_SHADOW;
      if (paramUint(*r, "shadowCatcher", 0)) k.flags |= KELVANE_SHAPE_SHADOW_CATCHER;
      // Taken from the place in the scene's list, counting from 1, so skipped shapes leave gaps
      // and do not shift the others. If the second of three shapes is hidden, the remaining ids
      // are 1 and 3.
      k.object_id = static_cast<qel_uint>(i + 1);
      // Shapes sharing a mesh share a group, numbered from 1 in order of first use. emplace keeps
      // an existing entry, so meshes A, B, A give groups 1, 2, 1.
      k.group_id = groups.emplace(mesh->view.handle, static_cast<qel_uint>(groups.size() + 1)).first->second;
      shapes_.push_back(k);
    }
    for (void* h : listOf(s, "lights"))
      if (Record* l = reg_.find(h)) lights_.push_back(describeLight(*l));
    // Link names are built by counting up from the reflection constant, so the override constants
    // must stay consecutive and in the order of the slots.
    for (qel_uint slot = 0; slot < KELVANE_OVERRIDE_COUNT; ++slot) {
      Record* l = reg_.find(linkOf(s, "override." + std::to_string(QEL_SCENE_ENVIRONMENT_OVERRIDE_REFLECTION + slot)));
      // Overrides live in the scene structure itself and are not added to the light list. A slot
      // without an environment light stays zeroed.
      if (l && l->kind == Kind::EnvironmentLight) scene.overrides[slot] = describeLight(*l);
    }
    void* background = linkOf(s, "backgroundImage");
    if (background && describeImage(background)) scene.background_image = idOf(background);
  }

  // Many shapes may use one mesh, so the id set lets only the first call add a record. The arrays
  // are not copied: the mesh data must not be resized while the description is in use.
  void describeMesh(const Record& m) {
    kelvane_id id = idOf(m.view.handle);
    if (!meshIds_.insert(id).second) return;
    const MeshData& d = *m.mesh;
    kelvane_mesh k{};
    k.id = id;
    k.positions = d.positions.data();
    k.position_count = d.positions.size() / 3;
    if (!d.normals.empty()) {
      k.normals = d.normals.data();
      k.normal_count = d.normals.size() / 3;
      // Null tells the engine that the normals have no index list of their own; the texture
      // coordinates below follow the same pattern.
      k.normal_indices = d.normalIndices.empty() ? nullptr : d.normalIndices.data();
    }
    // No more than two layers are passed on. An empty layer is skipped but keeps its number, so
    // layer 1 stays layer 1 when layer 0 is empty.
    for (std::size_t layer = 0; layer < 2 && layer < d.texcoords.size(); ++layer) {
      if (d.texcoords[layer].empty()) continue;
      k.texcoords[layer] = d.texcoords[layer].data();
      k.texcoord_count[layer] = d.texcoords[layer].size() / 2;
      k.texcoord_indices[layer] = d.texcoordIndices[layer].empty() ? nullptr : d.texcoordIndices[layer].data();
    }
    k.vertex_indices = d.vertexIndices.empty() ? nullptr : d.vertexIndices.data();
    k.corner_count = d.vertexIndices.size();
    k.face_vertex_counts = d.faceVertexCounts.empty() ? nullptr : d.faceVertexCounts.data();
    k.face_count = d.faceVertexCounts.size();
    meshes_.push_back(k);
  }

  // True means that a record with this id is in the list, whether added now or earlier, so callers
  // may store the id as a reference.
  bool describeImage(void* handle) {
    Record* r = reg_.find(handle);
    if (!r || r->kind != Kind::Image) return false;
    kelvane_id id = idOf(handle);
    if (!imageIds_.insert(id).second) return true;
    kelvane_image k{};
    k.id = id;
    k.width = r->view.width;
    // Slices of a volume are stacked vertically: height 64 and depth 4 become 256 rows. A depth of
    // 0 counts as one slice.
    k.height = r->view.height * std::max<qel_uint>(1, r->view.depth);
    k.components = r->view.components;
    k.pixels = r->view.pixels.empty() ? nullptr : r->view.pixels.data();
    images_.push_back(k);
    return true;
  }

  // A node or support material and everything it reads; false for anything
  // else.
  bool describeMaterial(void* handle) {
    Record* r = reg_.find(handle);
    if (!r) return false;
    kelvane_id id = idOf(handle);
    if (r->kind == Kind::MaterialNode) {
      // Marked before its inputs are followed, so a node shared by several others is recorded once
      // and a loop in the graph ends here instead of recursing forever.
      if (!described_.insert(id).second) return true;
      const NodeTypeSpec* spec = nodeType(r->view.type);
      if (!spec) return false;
      // Filled locally because valueOf can recurse into other nodes, which append to valueStore_
      // and may move its elements. For the same reason a node's record is added after those of the
      // nodes it reads.
      std::vector<kelvane_value> inputs;
      for (const InputSpec& in : spec->inputs) {
        kelvane_value v{};
        v.name = in.name.c_str();
        auto it = r->view.inputs.find(in.name);
        if (it == r->view.inputs.end()) {
          // An unset image input has no default and is left out. Other unset inputs are passed
          // with the type's default and with set still 0, so the engine can tell a default from a
          // chosen value.
          if (in.type == QEL_MATERIAL_NODE_INPUT_TYPE_IMAGE) continue;
          v.kind = in.type == QEL_MATERIAL_NODE_INPUT_TYPE_UINT ? KELVANE_VALUE_UINT : KELVANE_VALUE_FLOAT4;
          std::memcpy(v.f, in.defaults, sizeof(v.f));
          v.u = static_cast<qel_uint>(in.defaults[0]);
        } else if (!valueOf(it->second, v)) {
          // An input that was set but whose target cannot be described is dropped altogether; the
          // default is not put in its place.
          continue;
        } else {
          v.set = 1;
        }
        inputs.push_back(v);
      }
      valueStore_.push_back(std::move(inputs));
      kelvane_node k{};
      k.id = id;
      k.type = r->view.type;
      k.inputs = valueStore_.back().data();
      k.input_count = valueStore_.back().size();
      nodes_.push_back(k);
      return true;
    }
    if (r->kind == Kind::SupportMaterial) {
      if (!described_.insert(id).second) return true;
      std::vector<kelvane_value> params;
      for (const auto& [name, p] : r->view.params) {
        kelvane_value v{};
        // Parameters of a support material are keyed by number, with the decimal text of the name
        // as the key. Entries that are neither uint nor four floats are left out.
        v.key = static_cast<qel_uint>(std::strtoul(name.c_str(), nullptr, 10));
        v.set = 1;
        if (p.type == "uint") {
          v.kind = KELVANE_VALUE_UINT;
          v.u = p.u;
        } else if (p.f.size() == 4) {
          v.kind = KELVANE_VALUE_FLOAT4;
          std::memcpy(v.f, p.f.data(), sizeof(v.f));
        } else {
          continue;
        }
        params.push_back(v);
      }
      for (const auto& [name, target] : r->view.links) {
        // Skipping the six characters of "param." leaves the key, so "param.12" gives 12. The
        // target is described first, and the link is dropped if that fails.
        if (name.compare(0, 6, "param.") != 0 || !describeMaterial(target)) continue;
        kelvane_value v{};
        v.key = static_cast<qel_uint>(std::strtoul(name.c_str() + 6, nullptr, 10));
        v.kind = KELVANE_VALUE_NODE;
        v.ref = idOf(target);
        v.set = 1;
        params.push_back(v);
      }
      valueStore_.push_back(std::move(params));
      kelvane_material k{};
      k.id = id;
      k.type = r->view.type;
      k.parameters = valueStore_.back().data();
      k.parameter_count = valueStore_.back().size();
      materials_.push_back(k);
      return true;
    }
    return false;
  }

  // Fills kind and value from a set input. For nodes, materials and images it describes the target
  // before storing its id, so the walk through the graph runs through here and back into
  // describeMaterial.
  bool valueOf(const qeltest::Input& in, kelvane_value& v) {
    if (in.kind == "float4") {
      v.kind = KELVANE_VALUE_FLOAT4;
      std::memcpy(v.f, in.f, sizeof(v.f));
      return true;
    }
    if (in.kind == "uint") {
      v.kind = KELVANE_VALUE_UINT;
      v.u = in.u;
      return true;
    }
    if (in.kind == "node" || in.kind == "material") {
      if (!describeMaterial(in.handle)) return false;
      v.kind = in.kind == "node" ? KELVANE_VALUE_NODE : KELVANE_VALUE_MATERIAL;
      v.ref = idOf(in.handle);
      return true;
    }
    if (in.kind == "image") {
      if (!describeImage(in.handle)) return false;
      v.kind = KELVANE_VALUE_IMAGE;
      v.ref = idOf(in.handle);
      return true;
    }
    return false;
  }

  // Returns the record by value so that the caller decides where it goes: the light list or an
  // override slot. Parameters a light does not have simply take their defaults.
  kelvane_light describeLight(const Record& l) {
    kelvane_light k{};
    k.id = idOf(l.view.handle);
    switch (l.kind) {
      case Kind::PointLight: k.kind = KELVANE_LIGHT_POINT; break;
      case Kind::SpotLight: k.kind = KELVANE_LIGHT_SPOT; break;
      case Kind::DirectionalLight: k.kind = KELVANE_LIGHT_DIRECTIONAL; break;
      case Kind::EnvironmentLight: k.kind = KELVANE_LIGHT_ENVIRONMENT; break;
      case Kind::IESLight: k.kind = KELVANE_LIGHT_IES; break;
      default: break;
    }
    copyTransform(l, k.transform);
    for (int i = 0; i < 3; ++i) k.power[i] = paramFloat(l, "radiantPower", 0, static_cast<std::size_t>(i));
    k.cone[0] = paramFloat(l, "coneShape", 0.5f, 0);
    k.cone[1] = paramFloat(l, "coneShape", 0.7f, 1);
    k.intensity = paramFloat(l, "intensityScale", 1);
    void* image = linkOf(l, "image");
    if (image && describeImage(image)) k.image = idOf(image);
    std::vector<kelvane_id> portals;
    for (void* p : listOf(l, "portals")) portals.push_back(idOf(p));
    // Moved into the store before its address is taken, since the local vector is gone once this
    // method returns. A light without portals gets a count of 0.
    portalStore_.push_back(std::move(portals));
    k.portals = portalStore_.back().data();
    k.portal_count = portalStore_.back().size();
    // Points at the text inside the parameter, which must stay unchanged until the engine is done.
    if (const qeltest::Param* f = param(l, "iesFile")) k.ies_file = f->s.c_str();
    return k;
  }

  void finish() {
    scene.meshes = meshes_.data();
    scene.mesh_count = meshes_.size();
    scene.shapes = shapes_.data();
    scene.shape_count = shapes_.size();
    scene.lights = lights_.data();
    scene.light_count = lights_.size();
    scene.nodes = nodes_.data();
    scene.node_count = nodes_.size();
    scene.materials = materials_.data();
    scene.material_count = materials_.size();
    scene.images = images_.data();
    scene.image_count = images_.size();
  }

  Registry& reg_;
  std::vector<kelvane_mesh> meshes_;
  std::vector<kelvane_shape> shapes_;
  std::vector<kelvane_light> lights_;
  std::vector<kelvane_node> nodes_;
  std::vector<kelvane_material> materials_;
  std::vector<kelvane_image> images_;
  // Inputs and portals of the records above; moving the outer vectors keeps
  // the inner ones' storage where it is.
  std::vector<std::vector<kelvane_value>> valueStore_;
  std::vector<std::vector<kelvane_id>> portalStore_;
  // Ids already handled. Nodes and support materials share described_, as both are reached through
  // describeMaterial.
  std::set<kelvane_id> meshIds_, imageIds_, described_;
};

}  // namespace

qel_int renderContext(Registry& reg, Record& c, const kelvane_region* region) {
  const Engine* engine = engineOf(reg, c);
  if (!engine) return QEL_ERROR_INVALID_CONTEXT;
  std::vector<kelvane_output> outputs;
  std::vector<Record*> buffers;
  qel_uint width = 0, height = 0;
  // Outputs are visited in ascending order of their number, so the lowest bound one sets the size
  // that the others must match and supplies the pass count below.
  for (qel_uint aov = 0; aov < QEL_AOV_MAX; ++aov) {
    Record* fb = reg.find(linkOf(c, "aov." + std::to_string(aov)));
    if (!fb || fb->kind != Kind::FrameBuffer) continue;
    if (buffers.empty()) {
      width = fb->view.width;
      height = fb->view.height;
    }
    // Every output is added to pixel by pixel: all must be of one size.
    require(fb->view.width == width && fb->view.height == height && fb->view.components == 4);
    outputs.push_back(kelvane_output{aov, fb->view.pixels.data()});
    buffers.push_back(fb);
  }
  // With nothing bound there is nothing to render; this succeeds without creating a renderer.
  if (outputs.empty()) return QEL_SUCCESS;
  // The region's maxima are inclusive: for a width of 640 the largest allowed xmax is 639.
  if (region) require(region->xmax < width && region->ymax < height);
  // Created on the first pass that has an output and then kept in the context, so later passes
  // reuse it. If creation fails the context stays without one, and the next call tries again.
  if (!c.renderer) {
    kelvane_renderer* r = nullptr;
    qel_int status = engine->createRenderer(&r);
    if (status != QEL_SUCCESS) return status;
    // The deleter holds a copy of the function pointer rather than the engine pointer, so it does
    // not depend on where the engine list keeps its entries when the renderer is released.
    auto destroy = engine->deleteRenderer;
    c.renderer = std::shared_ptr<kelvane_renderer>(r, [destroy](kelvane_renderer* p) { destroy(p); });
  }
  // Built anew for every pass, so changes made to the scene since the last pass are picked up.
  SceneDescription description(reg, c);
  // The number of passes already summed in the first buffer, 0 for the first pass. Counts advance
  // only on success, so a failed pass is repeated under the same number.
  std::uint64_t pass = buffers.front()->accumulated;
  qel_int status = engine->render(c.renderer.get(), &description.scene, width, height, outputs.data(),
                                  outputs.size(), region, pass);
  if (status == QEL_SUCCESS)
    for (Record* fb : buffers) ++fb->accumulated;
  return status;
}

qel_int resolveFrameBuffer(Registry& reg, Record& c, Record& src, Record& dst, bool noDisplayGamma) {
  const Engine* engine = engineOf(reg, c);
  if (!engine) return QEL_ERROR_INVALID_CONTEXT;
  require(src.view.components == 4 && dst.view.components == 4);
  std::vector<kelvane_post_effect> effects;
  // The effects keep the order of the context's list; handles that are unknown or of another kind
  // are passed over.
  for (void* h : listOf(c, "postEffects")) {
    Record* e = reg.find(h);
    if (!e || e->kind != Kind::PostEffect) continue;
    kelvane_post_effect k{};
    k.type = e->view.type;
    k.colorspace = paramUint(*e, "colorspace", 1);
    k.colortemp = paramFloat(*e, "colortemp", 6500);
    k.tonemap = paramUint(*e, "tonemap", 0);
    k.exposure = paramFloat(*e, "exposure", 0);
    k.contrast = paramFloat(*e, "contrast", 1);
    effects.push_back(k);
  }
  // Tone mapping comes from the context's own parameters, separately from the post effects above.
  // Type 0 and factors of 1 are the defaults.
  kelvane_tone_settings tone{};
  tone.type = paramUint(c, "tonemapping.type", 0);
  tone.linear_scale = paramFloat(c, "tonemapping.linear.scale", 1);
  tone.photolinear_sensitivity = paramFloat(c, "tonemapping.photolinear.sensitivity", 1);
  tone.photolinear_exposure = paramFloat(c, "tonemapping.photolinear.exposure", 1);
  tone.photolinear_fstop = paramFloat(c, "tonemapping.photolinear.fstop", 1);
  tone.reinhard_prescale = paramFloat(c, "tonemapping.reinhard02.prescale", 1);
  tone.reinhard_postscale = paramFloat(c, "tonemapping.reinhard02.postscale", 1);
  tone.reinhard_burn = paramFloat(c, "tonemapping.reinhard02.burn", 1);
  tone.display_gamma = paramFloat(c, "displaygamma", 1);
  return engine->resolve(src.view.pixels.data(), dst.view.pixels.data(), src.view.width, src.view.height,
                         effects.data(), effects.size(), &tone, noDisplayGamma ? QEL_TRUE : QEL_FALSE);
}

qel_int computeComposite(Registry& reg, Record& root, Record& fb) {
  Record* context = reg.find(root.view.context);
  const Engine* engine = context ? engineOf(reg, *context) : nullptr;
  if (!engine) return QEL_ERROR_INVALID_CONTEXT;
  // Flatten the graph, depth first; a composite met again on its own path is
  // a cycle.
  std::vector<kelvane_composite> nodes;
  std::vector<std::vector<kelvane_composite_input>> inputs;
  std::vector<std::string> names;
  names.reserve(1024);
  std::unordered_map<Id, std::size_t> index;
  std::set<Id> onPath;
  std::function<std::size_t(Record&)> visit = [&](Record& comp) -> std::size_t {
    Id id = comp.id();
    // A finished composite is returned by its index, so one that feeds two others is stored once
    // and is not mistaken for a cycle, which only an unfinished one on the path can be.
    auto known = index.find(id);
    if (known != index.end()) return known->second;
    require(onPath.insert(id).second);
    // Bounds the recursion depth: a chain may hold at most 256 composites, the root included.
    require(onPath.size() <= 256);
    std::vector<kelvane_composite_input> in;
    for (const auto& [name, target] : comp.view.links) {
      if (name.compare(0, 6, "input.") != 0) continue;
      Record* t = reg.find(target);
      if (!t) continue;
      kelvane_composite_input k{};
      names.push_back(name.substr(6));
      // Taken before the recursive visit below, which appends further names and would make
      // names.size() - 1 refer to the wrong one.
      qel_uint nameIndex = static_cast<qel_uint>(names.size() - 1);
      if (t->kind == Kind::Composite) {
        k.kind = KELVANE_COMPOSITE_INPUT_NODE;
        k.node = visit(*t);
      } else if (t->kind == Kind::FrameBuffer) {
        // Inputs are read pixel for pixel alongside the target, so sizes must match; the number of
        // components may differ and is passed along.
        require(t->view.width == fb.view.width && t->view.height == fb.view.height);
        k.kind = KELVANE_COMPOSITE_INPUT_FRAMEBUFFER;
        k.pixels = t->view.pixels.data();
        k.components = t->view.components;
      } else {
        continue;
      }
      k.op = nameIndex;  // the name's index, resolved below
      in.push_back(k);
    }
    for (const auto& [name, p] : comp.view.params) {
      if (name.compare(0, 6, "input.") != 0) continue;
      kelvane_composite_input k{};
      names.push_back(name.substr(6));
      if (p.type == "uint") {
        k.kind = KELVANE_COMPOSITE_INPUT_OP;
        // Parked here because op carries the name's index until the final loop, which moves the
        // value back.
        k.f[0] = static_cast<float>(p.u);
      } else if (p.f.size() == 4) {
        k.kind = KELVANE_COMPOSITE_INPUT_FLOAT4;
        std::memcpy(k.f, p.f.data(), sizeof(k.f));
      } else {
        continue;
      }
      k.op = static_cast<qel_uint>(names.size() - 1);
      in.push_back(k);
    }
    onPath.erase(id);
    // Read after all inputs were visited, so inputs always have lower indexes than their reader.
    // If the root reads A and B, and B reads A, the order is A 0, B 1, root 2.
    std::size_t at = nodes.size();
    kelvane_composite node{};
    node.type = comp.view.type;
    nodes.push_back(node);
    inputs.push_back(std::move(in));
    index[id] = at;
    return at;
  };
  std::size_t rootIndex = visit(root);
  // Pointers are taken only now, when names and the input lists have stopped growing; taken during
  // the walk, they could be left dangling by a reallocation.
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    for (kelvane_composite_input& k : inputs[i]) {
      k.name = names[k.op].c_str();
      k.op = k.kind == KELVANE_COMPOSITE_INPUT_OP ? static_cast<qel_uint>(k.f[0]) : 0;
    }
    nodes[i].inputs = inputs[i].data();
    nodes[i].input_count = inputs[i].size();
  }
  return engine->composite(nodes.data(), nodes.size(), rootIndex, fb.view.pixels.data(), fb.view.width,
                           fb.view.height, fb.view.components);
}

// The output is cleared first, so each early return, including a failed query, leaves zeros rather
// than old counts.
void engineStatistics(Registry& reg, const Record& c, qel_engine_statistics& out) {
  out = qel_engine_statistics{};
  const Engine* engine = engineOf(reg, c);
  if (!engine || !c.renderer) return;
  kelvane_statistics s{};
  if (engine->statistics(c.renderer.get(), &s) != QEL_SUCCESS) return;
  out.mesh_builds = s.mesh_builds;
  out.scene_builds = s.scene_builds;
  out.samples = s.samples;
  out.rays = s.rays;
}

}  // namespace qelsdk
