#ifndef TOLVANEPELORIN_QEL_H
#define TOLVANEPELORIN_QEL_H
/*
 * The renderer core library, libTolvanePelorin64: contexts, scenes, shapes,
 * lights, cameras, images, frame buffers, post effects, composites and the
 * material system with its nodes.
 *
 * Every function returns a status: QEL_SUCCESS (0) or a negative QEL_ERROR_*
 * code; results come back through out-parameters, which are set to null when a
 * call fails. Handles are opaque: the library checks every handle it is given
 * (null where one is required, deleted, of the wrong kind, or made by another
 * context) and answers a bad one with a status, never by touching it.
 *
 * Info queries take the object, a numeric key, the size of the caller's buffer
 * in bytes, the buffer and an optional place for the size written. With no
 * buffer they only report the size needed; a buffer smaller than that is
 * refused with QEL_ERROR_INVALID_PARAMETER.
 *
 * Declarations are kept one per line: tools/gen_imports.py reads them to make
 * the late-binding stubs. A trailing comment of the form "unbound: N" gives
 * the value a stub returns when no library is bound (otherwise
 * QEL_ERROR_INTERNAL_ERROR).
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef QEL_API
#define QEL_API __attribute__((visibility("default")))
#endif

/* Scalars. */
typedef int32_t qel_int;
typedef uint32_t qel_uint;
typedef float qel_float;
typedef uint32_t qel_bool;
#define QEL_FALSE 0u
#define QEL_TRUE 1u

/* Handles. Every light kind is a qel_light. */
typedef void* qel_context;
typedef void* qel_scene;
typedef void* qel_shape;
typedef void* qel_light;
typedef void* qel_camera;
typedef void* qel_image;
typedef void* qel_framebuffer;
typedef void* qel_post_effect;
typedef void* qel_composite;
typedef void* qel_material_system;
typedef void* qel_material_node;

/* The interface version that qelCreateContext expects. */
#define QEL_API_VERSION 0x10028200u

/* Status codes. */
#define QEL_SUCCESS 0
#define QEL_ERROR_COMPUTE_API_NOT_SUPPORTED -1
#define QEL_ERROR_OUT_OF_SYSTEM_MEMORY -2
#define QEL_ERROR_OUT_OF_VIDEO_MEMORY -3
#define QEL_ERROR_UNSPECIFIED -4
#define QEL_ERROR_INVALID_LIGHT_PATH_EXPRESSION -5
#define QEL_ERROR_INVALID_IMAGE -6
#define QEL_ERROR_INVALID_AA_METHOD -7
#define QEL_ERROR_UNSUPPORTED_IMAGE_FORMAT -8
#define QEL_ERROR_INVALID_GL_TEXTURE -9
#define QEL_ERROR_INVALID_CL_IMAGE -10
#define QEL_ERROR_INVALID_OBJECT -11
#define QEL_ERROR_INVALID_PARAMETER -12
#define QEL_ERROR_INVALID_TAG -13
#define QEL_ERROR_INVALID_LIGHT -14
#define QEL_ERROR_INVALID_CONTEXT -15
#define QEL_ERROR_UNIMPLEMENTED -16
#define QEL_ERROR_INVALID_API_VERSION -17
#define QEL_ERROR_INTERNAL_ERROR -18
#define QEL_ERROR_IO_ERROR -19
#define QEL_ERROR_UNSUPPORTED_SHADER_PARAMETER_TYPE -20
#define QEL_ERROR_MATERIAL_STACK_OVERFLOW -21
#define QEL_ERROR_INVALID_PARAMETER_TYPE -22
#define QEL_ERROR_UNSUPPORTED -23

/* Context creation flags: one bit per device, plus GL interop. */
#define QEL_CREATION_FLAGS_ENABLE_GPU0 0x1u
#define QEL_CREATION_FLAGS_ENABLE_GPU1 0x2u
#define QEL_CREATION_FLAGS_ENABLE_GPU2 0x4u
#define QEL_CREATION_FLAGS_ENABLE_GPU3 0x8u
#define QEL_CREATION_FLAGS_ENABLE_CPU 0x10u
#define QEL_CREATION_FLAGS_ENABLE_GL_INTEROP 0x20u
#define QEL_CREATION_FLAGS_ENABLE_GPU4 0x40u
#define QEL_CREATION_FLAGS_ENABLE_GPU5 0x80u
#define QEL_CREATION_FLAGS_ENABLE_GPU6 0x100u
#define QEL_CREATION_FLAGS_ENABLE_GPU7 0x200u
#define QEL_CREATION_FLAGS_DEVICE_MASK 0x3DFu

/* Context info keys. */
#define QEL_CONTEXT_CREATION_FLAGS 0x102u   /* qel_uint */
#define QEL_CONTEXT_RENDER_STATISTICS 0x105u /* qel_render_statistics, 32 bytes */
#define QEL_CONTEXT_SCENE 0x106u            /* qel_scene */
#define QEL_CONTEXT_ENGINE_STATISTICS 0x107u /* qel_engine_statistics, 32 bytes */
#define QEL_CONTEXT_GPU0_NAME 0x127u        /* device names: text with its terminating zero */
#define QEL_CONTEXT_GPU1_NAME 0x128u
#define QEL_CONTEXT_GPU2_NAME 0x129u
#define QEL_CONTEXT_GPU3_NAME 0x12Au
#define QEL_CONTEXT_CPU_NAME 0x12Bu
#define QEL_CONTEXT_GPU4_NAME 0x12Cu
#define QEL_CONTEXT_GPU5_NAME 0x12Du
#define QEL_CONTEXT_GPU6_NAME 0x12Eu
#define QEL_CONTEXT_GPU7_NAME 0x12Fu

typedef struct qel_render_statistics {
  uint64_t passes;        /* qelContextRender calls since creation */
  uint64_t tiles;         /* qelContextRenderTile calls since creation */
  uint64_t shapes;        /* shapes in the current scene */
  uint64_t lights;        /* lights in the current scene */
} qel_render_statistics;

/* What the context's render engine has done since the context was made. */
typedef struct qel_engine_statistics {
  uint64_t mesh_builds;   /* acceleration structures built for meshes */
  uint64_t scene_builds;  /* top-level structures built (shapes or transforms changed) */
  uint64_t samples;       /* camera samples taken */
  uint64_t rays;          /* rays cast */
} qel_engine_statistics;

/* Shape info keys. */
#define QEL_SHAPE_TYPE 0x401u      /* qel_uint: QEL_SHAPE_TYPE_MESH or QEL_SHAPE_TYPE_INSTANCE */
#define QEL_SHAPE_PROTOTYPE 0x402u /* qel_shape: the mesh an instance shows, the mesh itself otherwise */
#define QEL_SHAPE_TYPE_MESH 1u
#define QEL_SHAPE_TYPE_INSTANCE 2u

/* Mesh info keys (size_t each). */
#define QEL_MESH_POLYGON_COUNT 0x501u
#define QEL_MESH_VERTEX_COUNT 0x502u
#define QEL_MESH_NORMAL_COUNT 0x503u
#define QEL_MESH_UV_COUNT 0x504u

/* Scene info keys. The environment-override keys are also the slots of
 * qelSceneSetEnvironmentOverride. */
#define QEL_SCENE_SHAPE_COUNT 0x701u /* size_t */
#define QEL_SCENE_LIGHT_COUNT 0x702u /* size_t */
#define QEL_SCENE_CAMERA 0x703u      /* qel_camera */
#define QEL_SCENE_SHAPE_LIST 0x704u  /* qel_shape[count] */
#define QEL_SCENE_LIGHT_LIST 0x705u  /* qel_light[count] */
#define QEL_SCENE_BACKGROUND_IMAGE 0x706u
#define QEL_SCENE_ENVIRONMENT_OVERRIDE_REFLECTION 0x709u
#define QEL_SCENE_ENVIRONMENT_OVERRIDE_REFRACTION 0x70Au
#define QEL_SCENE_ENVIRONMENT_OVERRIDE_TRANSPARENCY 0x70Bu
#define QEL_SCENE_ENVIRONMENT_OVERRIDE_BACKGROUND 0x70Cu
#define QEL_SCENE_ENVIRONMENT_OVERRIDE_IRRADIANCE 0x70Du

/* Camera modes. */
#define QEL_CAMERA_MODE_PERSPECTIVE 1u
#define QEL_CAMERA_MODE_ORTHOGRAPHIC 2u
#define QEL_CAMERA_MODE_LATITUDE_LONGITUDE_360 3u
#define QEL_CAMERA_MODE_LATITUDE_LONGITUDE_STEREO 4u
#define QEL_CAMERA_MODE_CUBEMAP 5u
#define QEL_CAMERA_MODE_CUBEMAP_STEREO 6u
#define QEL_CAMERA_MODE_FISHEYE 7u

/* Image and frame-buffer formats. */
#define QEL_COMPONENT_TYPE_UINT8 1u
#define QEL_COMPONENT_TYPE_FLOAT16 2u
#define QEL_COMPONENT_TYPE_FLOAT32 3u

typedef struct qel_image_format {
  qel_uint num_components; /* 1 to 4 */
  qel_uint type;           /* QEL_COMPONENT_TYPE_* */
} qel_image_format;

typedef struct qel_image_desc {
  qel_uint image_width;
  qel_uint image_height;
  qel_uint image_depth;       /* 0 or 1 for a flat image */
  qel_uint image_row_pitch;   /* bytes per row; 0 for tightly packed */
  qel_uint image_slice_pitch; /* bytes per slice; 0 for tightly packed */
} qel_image_desc;

typedef qel_image_format qel_framebuffer_format;

typedef struct qel_framebuffer_desc {
  qel_uint fb_width;
  qel_uint fb_height;
} qel_framebuffer_desc;

/* Image info keys. */
#define QEL_IMAGE_FORMAT 0x1601u /* qel_image_format */
#define QEL_IMAGE_DESC 0x1602u   /* qel_image_desc */
#define QEL_IMAGE_DATA 0x1603u   /* the pixels as 32-bit floats, components per pixel as the format */

/* Frame-buffer info keys. */
#define QEL_FRAMEBUFFER_FORMAT 0x1301u /* qel_framebuffer_format */
#define QEL_FRAMEBUFFER_DESC 0x1302u   /* qel_framebuffer_desc */
#define QEL_FRAMEBUFFER_DATA 0x1303u   /* the pixels as 32-bit floats */

/* Any object's name (text with its terminating zero). An image loaded from a
 * file is named after its path. */
#define QEL_OBJECT_NAME 0x777777u

/* Output slots of qelContextSetAOV. */
#define QEL_AOV_COLOR 0x0u
#define QEL_AOV_OPACITY 0x1u
#define QEL_AOV_WORLD_COORDINATE 0x2u
#define QEL_AOV_UV 0x3u
#define QEL_AOV_MATERIAL_IDX 0x4u
#define QEL_AOV_GEOMETRIC_NORMAL 0x5u
#define QEL_AOV_SHADING_NORMAL 0x6u
#define QEL_AOV_DEPTH 0x7u
#define QEL_AOV_OBJECT_ID 0x8u
#define QEL_AOV_OBJECT_GROUP_ID 0x9u
#define QEL_AOV_SHADOW_CATCHER 0xAu
#define QEL_AOV_BACKGROUND 0xBu
#define QEL_AOV_MAX 0x20u

/* Post-effect types. */
#define QEL_POST_EFFECT_TONE_MAP 0u
#define QEL_POST_EFFECT_WHITE_BALANCE 1u
#define QEL_POST_EFFECT_SIMPLE_TONEMAP 2u
#define QEL_POST_EFFECT_NORMALIZATION 3u
#define QEL_POST_EFFECT_GAMMA_CORRECTION 4u

/* Composite types. */
#define QEL_COMPOSITE_ARITHMETIC 1u
#define QEL_COMPOSITE_LERP_VALUE 2u
#define QEL_COMPOSITE_INVERSE 3u
#define QEL_COMPOSITE_NORMALIZE 4u
#define QEL_COMPOSITE_GAMMA_CORRECTION 5u
#define QEL_COMPOSITE_EXPOSURE 6u
#define QEL_COMPOSITE_CONTRAST 7u
#define QEL_COMPOSITE_SIDE_BY_SIDE 8u
#define QEL_COMPOSITE_TONEMAP_ACES 9u
#define QEL_COMPOSITE_TONEMAP_REINHARD 10u
#define QEL_COMPOSITE_TONEMAP_LINEAR 11u
#define QEL_COMPOSITE_FRAMEBUFFER 12u
#define QEL_COMPOSITE_CONSTANT 13u

/* Material node types (qelMaterialSystemCreateNode). There is no type 26. */
#define QEL_MATERIAL_NODE_DIFFUSE 1u
#define QEL_MATERIAL_NODE_MICROFACET 2u
#define QEL_MATERIAL_NODE_REFLECTION 3u
#define QEL_MATERIAL_NODE_REFRACTION 4u
#define QEL_MATERIAL_NODE_MICROFACET_REFRACTION 5u
#define QEL_MATERIAL_NODE_TRANSPARENT 6u
#define QEL_MATERIAL_NODE_EMISSIVE 7u
#define QEL_MATERIAL_NODE_WARD 8u
#define QEL_MATERIAL_NODE_ADD 9u
#define QEL_MATERIAL_NODE_BLEND 10u
#define QEL_MATERIAL_NODE_ARITHMETIC 11u
#define QEL_MATERIAL_NODE_FRESNEL 12u
#define QEL_MATERIAL_NODE_NORMAL_MAP 13u
#define QEL_MATERIAL_NODE_IMAGE_TEXTURE 14u
#define QEL_MATERIAL_NODE_NOISE2D_TEXTURE 15u
#define QEL_MATERIAL_NODE_DOT_TEXTURE 16u
#define QEL_MATERIAL_NODE_GRADIENT_TEXTURE 17u
#define QEL_MATERIAL_NODE_CHECKER_TEXTURE 18u
#define QEL_MATERIAL_NODE_CONSTANT_TEXTURE 19u
#define QEL_MATERIAL_NODE_INPUT_LOOKUP 20u
#define QEL_MATERIAL_NODE_STANDARD 21u
#define QEL_MATERIAL_NODE_BLEND_VALUE 22u
#define QEL_MATERIAL_NODE_PASSTHROUGH 23u
#define QEL_MATERIAL_NODE_ORENNAYAR 24u
#define QEL_MATERIAL_NODE_FRESNEL_SCHLICK 25u
#define QEL_MATERIAL_NODE_DIFFUSE_REFRACTION 27u
#define QEL_MATERIAL_NODE_BUMP_MAP 28u
#define QEL_MATERIAL_NODE_VOLUME 29u

/* Operations of the ARITHMETIC node's input "op". */
#define QEL_MATERIAL_NODE_OP_ADD 0u
#define QEL_MATERIAL_NODE_OP_SUB 1u
#define QEL_MATERIAL_NODE_OP_MUL 2u
#define QEL_MATERIAL_NODE_OP_DIV 3u
#define QEL_MATERIAL_NODE_OP_SIN 4u
#define QEL_MATERIAL_NODE_OP_COS 5u
#define QEL_MATERIAL_NODE_OP_TAN 6u
#define QEL_MATERIAL_NODE_OP_SELECT_X 7u
#define QEL_MATERIAL_NODE_OP_SELECT_Y 8u
#define QEL_MATERIAL_NODE_OP_SELECT_Z 9u
#define QEL_MATERIAL_NODE_OP_COMBINE 10u
#define QEL_MATERIAL_NODE_OP_DOT3 11u
#define QEL_MATERIAL_NODE_OP_CROSS3 12u
#define QEL_MATERIAL_NODE_OP_LENGTH3 13u
#define QEL_MATERIAL_NODE_OP_NORMALIZE3 14u
#define QEL_MATERIAL_NODE_OP_POW 15u
#define QEL_MATERIAL_NODE_OP_ACOS 16u
#define QEL_MATERIAL_NODE_OP_ASIN 17u
#define QEL_MATERIAL_NODE_OP_ATAN 18u
#define QEL_MATERIAL_NODE_OP_AVERAGE_XYZ 19u
#define QEL_MATERIAL_NODE_OP_AVERAGE 20u
#define QEL_MATERIAL_NODE_OP_MIN 21u
#define QEL_MATERIAL_NODE_OP_MAX 22u
#define QEL_MATERIAL_NODE_OP_FLOOR 23u
#define QEL_MATERIAL_NODE_OP_MOD 24u
#define QEL_MATERIAL_NODE_OP_ABS 25u

/* Material node info keys and input info keys. */
#define QEL_MATERIAL_NODE_TYPE 0x1101u        /* qel_uint */
#define QEL_MATERIAL_NODE_SYSTEM 0x1102u      /* qel_material_system */
#define QEL_MATERIAL_NODE_INPUT_COUNT 0x1103u /* size_t */
#define QEL_MATERIAL_NODE_INPUT_NAME 0x1104u  /* text with its terminating zero */
#define QEL_MATERIAL_NODE_INPUT_VALUE 0x1106u /* 4 floats, a qel_uint or a handle, as the input's type */
#define QEL_MATERIAL_NODE_INPUT_TYPE 0x1107u  /* qel_uint: QEL_MATERIAL_NODE_INPUT_TYPE_* */
#define QEL_MATERIAL_NODE_INPUT_TYPE_FLOAT4 1u
#define QEL_MATERIAL_NODE_INPUT_TYPE_UINT 2u
#define QEL_MATERIAL_NODE_INPUT_TYPE_NODE 3u
#define QEL_MATERIAL_NODE_INPUT_TYPE_IMAGE 4u

/* Render-engine plug-ins. Answers the plug-in's id, or -1 when the library
 * cannot be loaded or is no render engine. A path without a folder is looked
 * for beside this library, then in the folders of PATH. */
QEL_API qel_int qelRegisterPlugin(const char* path); /* unbound: -1 */

/* Objects. Deleting a context deletes every object still alive in it first,
 * newest first (likewise a material system its nodes and support contexts);
 * a deleted object drops out of every link, list and input that held it. */
QEL_API qel_int qelCreateContext(qel_uint api_version, const qel_int* plugin_ids, size_t plugin_count, qel_uint creation_flags, const void* properties, const char* cache_path, qel_context* out_context);
QEL_API qel_int qelObjectDelete(void* object);
QEL_API qel_int qelObjectSetName(void* object, const char* name);

/* Context. A null context addresses the library's global settings
 * ("tracing" u, "tracingfolder" s). Context parameters, by setter type (u,
 * f, s): "rendermode" u (1 global illumination, 2 direct, 3 direct without
 * shadows, 5 material id, 6 position, 7 normal, 8 UV, 9 ambient occlusion;
 * others render as 1), "maxRecursion" u, "aasamples" u (per pass),
 * "aacellsize" u, "imagefilter.type" u (1 box ... 6 Blackman-Harris) and
 * "imagefilter.<box|triangle|gaussian|mitchell|lanczos|blackmanharris>.radius"
 * f, "radianceclamp" f, "pdfthreshold" f, "texturecompression" u,
 * "texturegamma" f, "displaygamma" f, "tonemapping.type" u and the
 * "tonemapping.linear|photolinear|reinhard02.*" f, "preview" u,
 * "iterations" u, "xflip" u, "yflip" u; "randseed" u (the random numbers'
 * seed, 0 by default) and "threadlimit" u (threads a pass may use, 0 for
 * every core). */
QEL_API qel_int qelContextGetInfo(qel_context context, qel_uint info, size_t size, void* data, size_t* size_ret);
QEL_API qel_int qelContextSetParameter1u(qel_context context, const char* name, qel_uint x);
QEL_API qel_int qelContextSetParameter1f(qel_context context, const char* name, qel_float x);
QEL_API qel_int qelContextSetParameterString(qel_context context, const char* name, const char* value);
QEL_API qel_int qelContextCreateScene(qel_context context, qel_scene* out_scene);
QEL_API qel_int qelContextSetScene(qel_context context, qel_scene scene);
QEL_API qel_int qelContextCreateCamera(qel_context context, qel_camera* out_camera);
QEL_API qel_int qelContextCreateDirectionalLight(qel_context context, qel_light* out_light);
QEL_API qel_int qelContextCreatePointLight(qel_context context, qel_light* out_light);
QEL_API qel_int qelContextCreateSpotLight(qel_context context, qel_light* out_light);
QEL_API qel_int qelContextCreateEnvironmentLight(qel_context context, qel_light* out_light);
QEL_API qel_int qelContextCreateIESLight(qel_context context, qel_light* out_light);
/* Meshes: strides are in bytes, 0 for tightly packed; null normal or
 * texture-coordinate indices reuse the vertex indices; every index is checked
 * against its array. */
QEL_API qel_int qelContextCreateMesh(qel_context context, const qel_float* vertices, size_t num_vertices, qel_int vertex_stride, const qel_float* normals, size_t num_normals, qel_int normal_stride, const qel_float* texcoords, size_t num_texcoords, qel_int texcoord_stride, const qel_int* vertex_indices, qel_int vidx_stride, const qel_int* normal_indices, qel_int nidx_stride, const qel_int* texcoord_indices, qel_int tidx_stride, const qel_int* num_face_vertices, size_t num_faces, qel_shape* out_mesh);
QEL_API qel_int qelContextCreateMeshEx(qel_context context, const qel_float* vertices, size_t num_vertices, qel_int vertex_stride, const qel_float* normals, size_t num_normals, qel_int normal_stride, const qel_int* per_vertex_flag, size_t num_per_vertex_flags, qel_int per_vertex_flag_stride, qel_int num_texcoord_layers, const qel_float* const* texcoords, const size_t* num_texcoords, const qel_int* texcoord_stride, const qel_int* vertex_indices, qel_int vidx_stride, const qel_int* normal_indices, qel_int nidx_stride, const qel_int* const* texcoord_indices, const qel_int* tidx_stride, const qel_int* num_face_vertices, size_t num_faces, qel_shape* out_mesh);
QEL_API qel_int qelContextCreateInstance(qel_context context, qel_shape shape, qel_shape* out_instance);
QEL_API qel_int qelContextCreateImage(qel_context context, qel_image_format format, const qel_image_desc* image_desc, const void* data, qel_image* out_image);
QEL_API qel_int qelContextCreateImageFromFile(qel_context context, const char* path, qel_image* out_image);
QEL_API qel_int qelContextCreateFrameBuffer(qel_context context, qel_framebuffer_format format, const qel_framebuffer_desc* fb_desc, qel_framebuffer* out_fb);
QEL_API qel_int qelContextCreateFramebufferFromGLTexture2D(qel_context context, qel_uint target, qel_int miplevel, qel_uint texture, qel_framebuffer* out_fb);
QEL_API qel_int qelContextCreatePostEffect(qel_context context, qel_uint type, qel_post_effect* out_effect);
QEL_API qel_int qelContextAttachPostEffect(qel_context context, qel_post_effect effect);
QEL_API qel_int qelContextDetachPostEffect(qel_context context, qel_post_effect effect);
QEL_API qel_int qelContextCreateComposite(qel_context context, qel_uint type, qel_composite* out_composite);
QEL_API qel_int qelContextCreateMaterialSystem(qel_context context, qel_uint flags, qel_material_system* out_system);
QEL_API qel_int qelContextSetAOV(qel_context context, qel_uint aov, qel_framebuffer fb);
QEL_API qel_int qelContextRender(qel_context context);
QEL_API qel_int qelContextRenderTile(qel_context context, qel_uint xmin, qel_uint xmax, qel_uint ymin, qel_uint ymax);
QEL_API qel_int qelContextResolveFrameBuffer(qel_context context, qel_framebuffer src_fb, qel_framebuffer dst_fb, qel_bool no_display_gamma);

/* Frame buffers. */
QEL_API qel_int qelFrameBufferClear(qel_framebuffer fb);
QEL_API qel_int qelFrameBufferGetInfo(qel_framebuffer fb, qel_uint info, size_t size, void* data, size_t* size_ret);

/* Scene. A null camera, image or override light clears that link. */
QEL_API qel_int qelSceneAttachShape(qel_scene scene, qel_shape shape);
QEL_API qel_int qelSceneDetachShape(qel_scene scene, qel_shape shape);
QEL_API qel_int qelSceneAttachLight(qel_scene scene, qel_light light);
QEL_API qel_int qelSceneDetachLight(qel_scene scene, qel_light light);
QEL_API qel_int qelSceneSetCamera(qel_scene scene, qel_camera camera);
QEL_API qel_int qelSceneSetBackgroundImage(qel_scene scene, qel_image image);
QEL_API qel_int qelSceneSetEnvironmentOverride(qel_scene scene, qel_uint slot, qel_light env_light);
QEL_API qel_int qelSceneGetInfo(qel_scene scene, qel_uint info, size_t size, void* data, size_t* size_ret);

/* Shapes (meshes and instances). A null node clears that material. */
QEL_API qel_int qelShapeSetTransform(qel_shape shape, qel_bool transpose, const qel_float* transform);
QEL_API qel_int qelShapeSetVisibility(qel_shape shape, qel_bool visible);
QEL_API qel_int qelShapeSetVisibilityPrimaryOnly(qel_shape shape, qel_bool visible);
QEL_API qel_int qelShapeSetShadow(qel_shape shape, qel_bool casts_shadow);
QEL_API qel_int qelShapeSetShadowCatcher(qel_shape shape, qel_bool shadow_catcher);
QEL_API qel_int qelShapeSetMaterial(qel_shape shape, qel_material_node node);
QEL_API qel_int qelShapeSetVolumeMaterial(qel_shape shape, qel_material_node node);
QEL_API qel_int qelShapeSetDisplacementMaterial(qel_shape shape, qel_material_node node);
QEL_API qel_int qelShapeSetDisplacementScale(qel_shape shape, qel_float minscale, qel_float maxscale);
QEL_API qel_int qelShapeSetSubdivisionFactor(qel_shape shape, qel_uint factor);
QEL_API qel_int qelShapeSetSubdivisionCreaseWeight(qel_shape shape, qel_float factor);
/* How subdivision treats a mesh's borders: edges and corners stay sharp, or edges only. */
#define QEL_SUBDIV_BOUNDARY_EDGE_AND_CORNER 1u
#define QEL_SUBDIV_BOUNDARY_EDGE_ONLY 2u
QEL_API qel_int qelShapeSetSubdivisionBoundaryInterop(qel_shape shape, qel_uint type);
QEL_API qel_int qelShapeSetLinearMotion(qel_shape shape, qel_float x, qel_float y, qel_float z);
QEL_API qel_int qelShapeSetAngularMotion(qel_shape shape, qel_float x, qel_float y, qel_float z, qel_float w);
QEL_API qel_int qelShapeGetInfo(qel_shape shape, qel_uint info, size_t size, void* data, size_t* size_ret);
QEL_API qel_int qelMeshGetInfo(qel_shape mesh, qel_uint info, size_t size, void* data, size_t* size_ret);

/* Lights. */
QEL_API qel_int qelLightSetTransform(qel_light light, qel_bool transpose, const qel_float* transform);
QEL_API qel_int qelPointLightSetRadiantPower3f(qel_light light, qel_float r, qel_float g, qel_float b);
QEL_API qel_int qelSpotLightSetRadiantPower3f(qel_light light, qel_float r, qel_float g, qel_float b);
QEL_API qel_int qelSpotLightSetConeShape(qel_light light, qel_float inner_angle, qel_float outer_angle);
QEL_API qel_int qelDirectionalLightSetRadiantPower3f(qel_light light, qel_float r, qel_float g, qel_float b);
QEL_API qel_int qelEnvironmentLightSetImage(qel_light env_light, qel_image image);
QEL_API qel_int qelEnvironmentLightSetIntensityScale(qel_light env_light, qel_float intensity_scale);
QEL_API qel_int qelEnvironmentLightAttachPortal(qel_scene scene, qel_light env_light, qel_shape portal);
QEL_API qel_int qelEnvironmentLightDetachPortal(qel_scene scene, qel_light env_light, qel_shape portal);
QEL_API qel_int qelIESLightSetRadiantPower3f(qel_light light, qel_float r, qel_float g, qel_float b);
QEL_API qel_int qelIESLightSetImageFromFile(qel_light light, const char* image_path, qel_int nx, qel_int ny);

/* Camera. */
QEL_API qel_int qelCameraSetMode(qel_camera camera, qel_uint mode);
QEL_API qel_int qelCameraSetFocalLength(qel_camera camera, qel_float flength);
QEL_API qel_int qelCameraSetFocusDistance(qel_camera camera, qel_float fdist);
QEL_API qel_int qelCameraSetFStop(qel_camera camera, qel_float fstop);
QEL_API qel_int qelCameraSetSensorSize(qel_camera camera, qel_float width, qel_float height);
QEL_API qel_int qelCameraSetOrthoWidth(qel_camera camera, qel_float width);
QEL_API qel_int qelCameraSetOrthoHeight(qel_camera camera, qel_float height);
QEL_API qel_int qelCameraSetApertureBlades(qel_camera camera, qel_uint num_blades);
QEL_API qel_int qelCameraSetExposure(qel_camera camera, qel_float exposure);
QEL_API qel_int qelCameraLookAt(qel_camera camera, qel_float posx, qel_float posy, qel_float posz, qel_float atx, qel_float aty, qel_float atz, qel_float upx, qel_float upy, qel_float upz);

/* Images. */
QEL_API qel_int qelImageGetInfo(qel_image image, qel_uint info, size_t size, void* data, size_t* size_ret);

/* Post effects. */
QEL_API qel_int qelPostEffectSetParameter1u(qel_post_effect effect, const char* name, qel_uint x);
QEL_API qel_int qelPostEffectSetParameter1f(qel_post_effect effect, const char* name, qel_float x);

/* Composites. */
QEL_API qel_int qelCompositeSetInputFb(qel_composite composite, const char* input_name, qel_framebuffer input_fb);
QEL_API qel_int qelCompositeSetInputC(qel_composite composite, const char* input_name, qel_composite input_composite);
QEL_API qel_int qelCompositeSetInput4f(qel_composite composite, const char* input_name, qel_float x, qel_float y, qel_float z, qel_float w);
QEL_API qel_int qelCompositeSetInputOp(qel_composite composite, const char* input_name, qel_uint op);
QEL_API qel_int qelCompositeCompute(qel_composite composite, qel_framebuffer fb);

/* Material system and nodes. A null input node disconnects that input. */
QEL_API qel_int qelMaterialSystemCreateNode(qel_material_system system, qel_uint type, qel_material_node* out_node);
QEL_API qel_int qelMaterialNodeSetInputF(qel_material_node node, const char* name, qel_float x, qel_float y, qel_float z, qel_float w);
QEL_API qel_int qelMaterialNodeSetInputN(qel_material_node node, const char* name, qel_material_node input);
QEL_API qel_int qelMaterialNodeSetInputU(qel_material_node node, const char* name, qel_uint value);
QEL_API qel_int qelMaterialNodeSetInputImageData(qel_material_node node, const char* name, qel_image image);
QEL_API qel_int qelMaterialNodeGetInfo(qel_material_node node, qel_uint info, size_t size, void* data, size_t* size_ret);
QEL_API qel_int qelMaterialNodeGetInputInfo(qel_material_node node, qel_int input_index, qel_uint info, size_t size, void* data, size_t* size_ret);

#ifdef __cplusplus
}
#endif

#endif /* TOLVANEPELORIN_QEL_H */
