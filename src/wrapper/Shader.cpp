/*
 * Sends shader operations down one of two paths, picked by whether the record holds a support
 * material: with one, qelx calls on its support context, without one, qel calls on the plain node
 * handle. State lives in the shared record, which is why const methods can change it. Attachments
 * to node inputs are recorded there so that release can undo them before deleting the material.
 * Attachments to shapes are not recorded, so whoever attached a shape has to detach it.
 */
#include "wrapper/Shader.h"

#include <exception>

#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qelx.h>

#include "wrapper/Context.h"
#include "wrapper/MarloxError.h"
#include "wrapper/MaterialSystem.h"
#include "wrapper/Value.h"

namespace mxo {

void ShaderData::releaseSteps() {
  if (!supportMaterial) return;
  for (const auto& [input, node] : attachedInputs)
    qelxMaterialDetachMaterial(supportContext, node, input.c_str(), supportMaterial);  // status ignored
  attachedInputs.clear();
  // The detaching above needs the material alive, so deletion comes last. Nulling the pointer
  // afterwards makes a second call return at once.
  reportReleaseStatus(qelxMaterialDelete(supportContext, supportMaterial));
  supportMaterial = nullptr;
}

Shader::Shader(std::shared_ptr<ShaderData> record)
    : Node(record ? std::move(record) : std::make_shared<ShaderData>()) {}

Shader::Shader(const Object& object) : Node(std::make_shared<ShaderData>()) {
  // The record is shared, not copied, so changes made through this wrapper show in the object it
  // came from.
  if (auto shader = std::dynamic_pointer_cast<ShaderData>(object.record())) d_ = shader;
}

Shader::Shader(const MaterialSystem& materialSystem, const Context& context, unsigned supportType)
    : Node(std::make_shared<ShaderData>()) {
  ShaderData* d = data();
  d->owned = true;
  d->context = context.contextRecord();
  // The material system (and with it the support context) outlives the
  // material.
  d->materialSystem = materialSystem.materialSystemRecord();
  d->supportContext = materialSystem.data() ? materialSystem.data()->supportContext : nullptr;
  void* material = nullptr;
  checkStatusThrow(qelxCreateMaterial(d->supportContext, supportType, &material), "Unable to create qelx material");
  // Stored only after the check, so a creation that throws leaves supportMaterial null and release
  // has nothing to delete.
  d->supportMaterial = material;
  d->materialType = -2;
}

Shader Shader::createPlain(const MaterialSystem& materialSystem, unsigned nodeType) {
  auto record = std::make_shared<ShaderData>();
  Node node(materialSystem, nodeType, true, record);
  record->materialType = static_cast<int>(nodeType);
  return Shader(record);
}

void Shader::attachToNodeInput(void* node, const char* input) const {
  ShaderData* d = data();
  if (!d->supportMaterial) {
    checkStatus(qelMaterialNodeSetInputN(node, input, getHandle()));
    return;
  }
  auto previous = d->attachedInputs.find(input);
  // The map holds one node per input name. Attached to node A and then to node B under the same
  // name, the material leaves A first; otherwise B would overwrite the entry and release could no
  // longer detach A. The call erases the entry, so previous must not be used after it.
  if (previous != d->attachedInputs.end()) detachFromNodeInput(previous->second, input);
  int status = qelxMaterialAttachMaterial(d->supportContext, node, input, d->supportMaterial);
  // Recorded whatever the status, so release also tries to detach an attachment that reported a
  // failure.
  d->attachedInputs[input] = node;
  checkStatus(status);
}

void Shader::detachFromNodeInput(void* node, const char* input) const {
  ShaderData* d = data();
  if (!d->supportMaterial) return;
  int status = qelxMaterialDetachMaterial(d->supportContext, node, input, d->supportMaterial);
  d->attachedInputs.erase(input);
  checkStatus(status);
}

void Shader::commit() const {
  ShaderData* d = data();
  if (d->supportMaterial) checkStatus(qelxMaterialCommit(d->supportContext, d->supportMaterial));
}

void Shader::attachToShape(void* shape) const {
  ShaderData* d = data();
  if (!d->supportMaterial) {
    checkStatus(qelShapeSetMaterial(shape, getHandle()));
    return;
  }
  checkStatus(qelxShapeAttachMaterial(d->supportContext, shape, d->supportMaterial));
  checkStatus(qelxMaterialCommit(d->supportContext, d->supportMaterial));
  if (d->shadowCatcher) checkStatus(qelShapeSetShadowCatcher(shape, QEL_TRUE));
}

void Shader::detachFromShape(void* shape) const {
  ShaderData* d = data();
  if (d->supportMaterial) {
    checkStatus(qelxShapeDetachMaterial(d->supportContext, shape, d->supportMaterial));
    // The flag sits on the shape, not on the material, and is cleared by the current shadowCatcher
    // value, which therefore has to be the same as when the shape was attached.
    if (d->shadowCatcher) checkStatus(qelShapeSetShadowCatcher(shape, QEL_FALSE));
  }
  checkStatus(qelShapeSetMaterial(shape, nullptr));
}

bool Shader::setParameter(unsigned key, const Value& value) const {
  ShaderData* d = data();
  int status;
  if (value.kind == Value::kConstant) {
    status = qelxMaterialSetParameterF(d->supportContext, d->supportMaterial, key, value.x, value.y, value.z, value.w);
  } else if (value.kind == Value::kNode && value.node.isValid()) {
    // The renderer receives only a handle, so the record holds the node for as long as the
    // material may use it.
    d->keepAlive.insert(value.node);
    status = qelxMaterialSetParameterN(d->supportContext, d->supportMaterial, key, value.node.getHandle());
  } else {
    return false;
  }
  checkStatus(status);
  return true;
}

}  // namespace mxo
