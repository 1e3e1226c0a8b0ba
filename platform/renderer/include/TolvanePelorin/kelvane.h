#ifndef TOLVANEPELORIN_KELVANE_H
#define TOLVANEPELORIN_KELVANE_H
/*
 * The render-engine library, libKelvane64. The core loads it by name when a
 * client registers it (qelRegisterPlugin) and asks it to describe itself; a
 * library without kelvaneGetEngineInfo is no render engine.
 *
 * The core keeps every object in its registry. When a context renders, the
 * core describes the context's current scene to the engine in the plain
 * records below (kelvane_scene), built afresh for every call and valid only
 * during it, and hands over the frame buffers to add the pass to. The engine
 * keeps only what it derives from them (acceleration structures, sampling
 * tables), keyed by the objects' ids: meshes and images never change after
 * they are made, so a mesh's structure is built once and a shape's transform
 * only updates the instance over it. Resolving frame buffers and computing
 * composites are pure pixel operations on buffers the core hands over.
 *
 * Frame buffers handed to the engine hold four floats per pixel: the sums of
 * the samples' three channels and, fourth, the sum of their weights. Rows run
 * from the top of the image down.
 *
 * Every call answers a QEL_* status; the engine checks what it is given and
 * never crashes on a bad description.
 */

#include <TolvanePelorin/qel.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef KELVANE_API
#define KELVANE_API __attribute__((visibility("default")))
#endif

typedef struct kelvane_engine_info {
  qel_uint api_version;  /* QEL_API_VERSION of the core it was built for */
  const char* name;      /* the engine's name */
  qel_uint device_mask;  /* creation-flag bits of the devices it can drive */
} kelvane_engine_info;

/* An object's id: its registry handle as a number; 0 for none. */
typedef uint64_t kelvane_id;

/* What a material input or a support-material parameter holds. */
#define KELVANE_VALUE_FLOAT4 1u
#define KELVANE_VALUE_UINT 2u
#define KELVANE_VALUE_NODE 3u     /* ref: a material node */
#define KELVANE_VALUE_IMAGE 4u    /* ref: an image */
#define KELVANE_VALUE_MATERIAL 5u /* ref: a committed support material */

typedef struct kelvane_value {
  const char* name; /* node input name; null for a support-material parameter */
  qel_uint key;     /* support-material parameter key; 0 for a node input */
  qel_uint kind;    /* KELVANE_VALUE_* */
  float f[4];
  qel_uint u;
  kelvane_id ref;
  qel_uint set;     /* 0: the input's default, never set by the client */
} kelvane_value;

/* A material node (QEL_MATERIAL_NODE_* type) with every input of its type:
 * those set by the client and the defaults of the others. */
typedef struct kelvane_node {
  kelvane_id id;
  qel_uint type;
  const kelvane_value* inputs;
  size_t input_count;
} kelvane_node;

/* A support material (QELX_MATERIAL_* type) with its parameters by key. */
typedef struct kelvane_material {
  kelvane_id id;
  qel_uint type;
  const kelvane_value* parameters;
  size_t parameter_count;
} kelvane_material;

/* An image: 32-bit float components, top row first. */
typedef struct kelvane_image {
  kelvane_id id;
  qel_uint width, height, components;
  const float* pixels;
} kelvane_image;

/* A mesh's geometry as given: 3 floats per position and normal, 2 per
 * texture coordinate, one index per face corner. Null normal or coordinate
 * data means none. */
typedef struct kelvane_mesh {
  kelvane_id id;
  const float* positions;
  size_t position_count;
  const float* normals;
  size_t normal_count;
  const int* normal_indices;
  const float* texcoords[2];
  size_t texcoord_count[2];
  const int* texcoord_indices[2];
  const int* vertex_indices;
  size_t corner_count;      /* entries in each index array */
  const int* face_vertex_counts;
  size_t face_count;
} kelvane_mesh;

/* Shape flags. */
#define KELVANE_SHAPE_PRIMARY_VISIBLE 0x1u /* seen by camera rays */
#define KELVANE_SHAPE_CASTS_SHADOW 0x2u
#define KELVANE_SHAPE_SHADOW_CATCHER 0x4u

/* A mesh or an instance of one, attached to the scene and visible. The
 * transform maps the mesh's points p (row vectors) to p * M; the translation
 * is in elements 12 to 14. */
typedef struct kelvane_shape {
  kelvane_id id;
  kelvane_id mesh;
  float transform[16];
  kelvane_id material; /* a node, a support material or 0 */
  qel_uint flags;
  qel_uint object_id;  /* 1 + the shape's index in the scene's attach order */
  qel_uint group_id;   /* 1 + the mesh's index among the scene's meshes: instances share it */
  kelvane_id volume_material; /* a VOLUME node filling the closed mesh, or 0 */
} kelvane_shape;

#define KELVANE_LIGHT_POINT 1u
#define KELVANE_LIGHT_SPOT 2u
#define KELVANE_LIGHT_DIRECTIONAL 3u
#define KELVANE_LIGHT_ENVIRONMENT 4u
#define KELVANE_LIGHT_IES 5u

/* A light. Point, spot and IES lights sit at the transform's origin; spot
 * and directional lights shine along the local -Z axis. Environment lights
 * map their latitude-longitude image over the sphere, turned by the
 * transform's rotation. */
typedef struct kelvane_light {
  kelvane_id id;
  qel_uint kind;
  float transform[16];
  float power[3];     /* radiant power (intensity for point, spot and IES lights) */
  float cone[2];      /* spot: inner and outer angle in radians */
  kelvane_id image;   /* environment */
  float intensity;    /* environment: scale of the image */
  const kelvane_id* portals; /* environment: portal shapes */
  size_t portal_count;
  const char* ies_file; /* IES: the photometric file (IES LM-63) */
} kelvane_light;

typedef struct kelvane_camera {
  qel_uint mode;          /* QEL_CAMERA_MODE_* */
  float focal_length;     /* millimetres */
  float focus_distance;   /* scene units */
  float fstop;            /* depth of field off when huge */
  float sensor[2];        /* millimetres */
  float ortho[2];         /* width and height in scene units */
  qel_uint aperture_blades; /* below 3: a round aperture */
  float exposure;         /* linear scale of the image */
  float eye[3], at[3], up[3];
} kelvane_camera;

/* Render modes of the "rendermode" parameter. */
#define KELVANE_MODE_GLOBAL_ILLUMINATION 1u
#define KELVANE_MODE_DIRECT_ILLUMINATION 2u
#define KELVANE_MODE_DIRECT_ILLUMINATION_NO_SHADOW 3u
#define KELVANE_MODE_WIREFRAME 4u
#define KELVANE_MODE_MATERIAL_ID 5u
#define KELVANE_MODE_POSITION 6u
#define KELVANE_MODE_NORMAL 7u
#define KELVANE_MODE_TEXCOORD 8u
#define KELVANE_MODE_AMBIENT_OCCLUSION 9u

typedef struct kelvane_settings {
  qel_uint render_mode;
  qel_uint max_recursion;  /* bounces after the camera ray */
  qel_uint filter_type;    /* 1 box, 2 triangle, 3 Gaussian, 4 Mitchell, 5 Lanczos, 6 Blackman-Harris */
  float filter_radius;     /* pixels */
  qel_uint samples;        /* samples per pixel and pass */
  float radiance_clamp;    /* largest sample value */
  float texture_gamma;     /* images are raised to this power when looked up */
  qel_uint seed;
  qel_uint thread_limit;   /* 0: every core */
} kelvane_settings;

/* Slots of the environment overrides, in QEL_SCENE_ENVIRONMENT_OVERRIDE_*
 * order from the reflection slot on. */
#define KELVANE_OVERRIDE_REFLECTION 0u
#define KELVANE_OVERRIDE_REFRACTION 1u
#define KELVANE_OVERRIDE_TRANSPARENCY 2u
#define KELVANE_OVERRIDE_BACKGROUND 3u
#define KELVANE_OVERRIDE_IRRADIANCE 4u
#define KELVANE_OVERRIDE_COUNT 5u

typedef struct kelvane_scene {
  kelvane_camera camera;
  kelvane_settings settings;
  const kelvane_mesh* meshes;
  size_t mesh_count;
  const kelvane_shape* shapes;
  size_t shape_count;
  const kelvane_light* lights;
  size_t light_count;
  const kelvane_node* nodes;
  size_t node_count;
  const kelvane_material* materials;
  size_t material_count;
  const kelvane_image* images;
  size_t image_count;
  kelvane_id background_image;
  kelvane_light overrides[KELVANE_OVERRIDE_COUNT]; /* environment lights; id 0 for none */
} kelvane_scene;

/* A frame buffer to add the pass to, for one QEL_AOV_* output. */
typedef struct kelvane_output {
  qel_uint aov;
  float* pixels;
} kelvane_output;

/* A region of pixels, inclusive, rows counted from the top. */
typedef struct kelvane_region {
  qel_uint xmin, xmax, ymin, ymax;
} kelvane_region;

/* What a renderer has done since it was made. */
typedef struct kelvane_statistics {
  uint64_t mesh_builds;   /* acceleration structures built for meshes */
  uint64_t scene_builds;  /* top-level structures built or updated */
  uint64_t samples;       /* camera samples taken */
  uint64_t rays;          /* rays cast */
} kelvane_statistics;

typedef struct kelvane_renderer kelvane_renderer;

/* The resolve of a frame buffer: the context's tone-mapping and gamma
 * parameters, and the post effects attached, in attach order. */
typedef struct kelvane_post_effect {
  qel_uint type;        /* QEL_POST_EFFECT_* */
  qel_uint colorspace;  /* white balance */
  float colortemp;      /* white balance, kelvin */
  qel_uint tonemap;     /* simple tone map: 0 none, 1 Reinhard, 2 exponential */
  float exposure;       /* simple tone map, stops */
  float contrast;       /* simple tone map */
} kelvane_post_effect;

typedef struct kelvane_tone_settings {
  qel_uint type;        /* "tonemapping.type": 0 none, 1 linear, 2 photolinear, 3 autolinear, 4 max white, 5 Reinhard 2002 */
  float linear_scale;
  float photolinear_sensitivity, photolinear_exposure, photolinear_fstop;
  float reinhard_prescale, reinhard_postscale, reinhard_burn;
  float display_gamma;
} kelvane_tone_settings;

/* Composite nodes, flattened: inputs name other nodes by index. */
#define KELVANE_COMPOSITE_INPUT_FLOAT4 1u
#define KELVANE_COMPOSITE_INPUT_OP 2u
#define KELVANE_COMPOSITE_INPUT_NODE 3u
#define KELVANE_COMPOSITE_INPUT_FRAMEBUFFER 4u

typedef struct kelvane_composite_input {
  const char* name;
  qel_uint kind;
  float f[4];
  qel_uint op;
  size_t node;          /* index of the input node */
  const float* pixels;  /* frame buffer, width x height x components */
  qel_uint components;
} kelvane_composite_input;

typedef struct kelvane_composite {
  qel_uint type;        /* QEL_COMPOSITE_* */
  const kelvane_composite_input* inputs;
  size_t input_count;
} kelvane_composite;

KELVANE_API qel_int kelvaneGetEngineInfo(kelvane_engine_info* out_info);

/* One renderer per context: it keeps the structures derived from the
 * context's scenes between passes. */
KELVANE_API qel_int kelvaneCreateRenderer(kelvane_renderer** out_renderer);
KELVANE_API qel_int kelvaneDeleteRenderer(kelvane_renderer* renderer);

/* Adds one pass to the outputs (all width x height): for every pixel of the
 * region, settings.samples samples. pass numbers the passes since the
 * outputs were cleared; with the seed it picks the random numbers, so the
 * same scene, seed and pass give the same bits whatever the thread count. */
KELVANE_API qel_int kelvaneRender(kelvane_renderer* renderer, const kelvane_scene* scene, qel_uint width, qel_uint height, const kelvane_output* outputs, size_t output_count, const kelvane_region* region, uint64_t pass);
KELVANE_API qel_int kelvaneGetStatistics(const kelvane_renderer* renderer, kelvane_statistics* out_statistics);

/* Divides src by its weights into dst (both width x height x 4) and applies
 * the post effects in order; gamma correction is skipped when
 * no_display_gamma is set. */
KELVANE_API qel_int kelvaneResolve(const float* src, float* dst, qel_uint width, qel_uint height, const kelvane_post_effect* effects, size_t effect_count, const kelvane_tone_settings* tone, qel_bool no_display_gamma);

/* Evaluates node root of the composite graph per pixel into dst (width x
 * height x components). Frame-buffer inputs are width x height too. */
KELVANE_API qel_int kelvaneCompositeCompute(const kelvane_composite* nodes, size_t node_count, size_t root, float* dst, qel_uint width, qel_uint height, qel_uint components);

#ifdef __cplusplus
}
#endif

#endif /* TOLVANEPELORIN_KELVANE_H */
