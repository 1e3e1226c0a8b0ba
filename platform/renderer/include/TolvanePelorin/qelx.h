#ifndef TOLVANEPELORIN_QELX_H
#define TOLVANEPELORIN_QELX_H
/*
 * The material-support library, libQelSupport64: materials driven by numbered
 * parameters (the uber material), made in a support context that belongs to
 * one material system of the core.
 *
 * A material attaches to shapes and to inputs of material nodes; attachments
 * and parameters take effect at qelxMaterialCommit. Deleting a material
 * detaches it from everything; a node or shape deleted while a material is
 * attached to it simply drops out of the material's attachments.
 *
 * Same conventions as qel.h: statuses, checked handles, one declaration per
 * line.
 */

#include <TolvanePelorin/qel.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef QELX_API
#define QELX_API __attribute__((visibility("default")))
#endif

typedef void* qelx_context;
typedef void* qelx_material;

/* Material types. */
#define QELX_MATERIAL_UBER 1u

/* The uber material's parameters are numbered from here to the last key. */
#define QELX_UBER_MATERIAL_FIRST_PARAMETER 0x100u
#define QELX_UBER_MATERIAL_LAST_PARAMETER 0x123u

QELX_API qel_int qelxCreateContext(qel_material_system material_system, qel_uint flags, qelx_context* out_context);
QELX_API qel_int qelxDeleteContext(qelx_context context);
QELX_API qel_int qelxCreateMaterial(qelx_context context, qel_uint type, qelx_material* out_material);
QELX_API qel_int qelxMaterialDelete(qelx_context context, qelx_material material);
QELX_API qel_int qelxMaterialSetParameterF(qelx_context context, qelx_material material, qel_uint parameter, qel_float x, qel_float y, qel_float z, qel_float w);
QELX_API qel_int qelxMaterialSetParameterN(qelx_context context, qelx_material material, qel_uint parameter, qel_material_node node);
QELX_API qel_int qelxMaterialSetParameterU(qelx_context context, qelx_material material, qel_uint parameter, qel_uint value);
QELX_API qel_int qelxMaterialCommit(qelx_context context, qelx_material material);
QELX_API qel_int qelxShapeAttachMaterial(qelx_context context, qel_shape shape, qelx_material material);
QELX_API qel_int qelxShapeDetachMaterial(qelx_context context, qel_shape shape, qelx_material material);
QELX_API qel_int qelxMaterialAttachMaterial(qelx_context context, qel_material_node node, const char* parameter, qelx_material material);
QELX_API qel_int qelxMaterialDetachMaterial(qelx_context context, qel_material_node node, const char* parameter, qelx_material material);

#ifdef __cplusplus
}
#endif

#endif /* TOLVANEPELORIN_QELX_H */
