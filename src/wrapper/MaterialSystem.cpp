/*
 * Makes material systems with their support contexts and blends two shaders on a material system.
 * Each constructor starts from a MaterialSystemData record, which lets data() cast without a
 * check. What gets created goes into that record, and releaseSteps deletes the support context
 * before the base release deletes the material system it was made from.
 */
#include "wrapper/MaterialSystem.h"

#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qelx.h>

#include "wrapper/Context.h"
#include "wrapper/MarloxError.h"
#include "wrapper/Shader.h"
#include "wrapper/Value.h"

namespace mxo {

void MaterialSystemData::releaseSteps() {
  if (supportContext) qelxDeleteContext(supportContext);  // status ignored
  supportContext = nullptr;
}

MaterialSystem::MaterialSystem(std::shared_ptr<MaterialSystemData> record)
    : Object(record ? std::shared_ptr<ObjectData>(std::move(record)) : std::make_shared<MaterialSystemData>()) {}

MaterialSystem::MaterialSystem(const Object& object) : Object(std::make_shared<MaterialSystemData>()) {
  if (auto ms = std::dynamic_pointer_cast<MaterialSystemData>(object.record())) d_ = ms;
}

MaterialSystem::MaterialSystem(const Context& context, void* handle, bool owned)
    : Object(handle, context, owned, std::make_shared<MaterialSystemData>()) {
  if (handle) return;
  void* created = nullptr;
  if (!checkStatus(qelContextCreateMaterialSystem(context.getHandle(), 0, &created))) return;
  d_->attach(created, owned);
  void* support = nullptr;
  // If only this step fails, the material system stays attached and supportContext stays null.
  if (checkStatus(qelxCreateContext(created, 0, &support))) data()->supportContext = support;
}

Shader MaterialSystem::shaderBlend(const Shader& first, const Shader& second, const Value& weight) const {
  if (!first.isValid()) {
    second.commit();
    return second;
  }
  if (!second.isValid()) {
    first.commit();
    return first;
  }
  // Both shaders are valid from here on. The blend's record keeps them alive because its node
  // refers to them.
  Shader blend = Shader::createPlain(*this, QEL_MATERIAL_NODE_BLEND);
  ShaderData* d = blend.data();
  d->keepAlive.insert(first);
  first.attachToNodeInput(blend.getHandle(), "color0");
  d->keepAlive.insert(second);
  second.attachToNodeInput(blend.getHandle(), "color1");
  // A weight that is neither constant nor a valid node leaves the input unset.
  if (weight.kind == Value::kConstant) {
    qelMaterialNodeSetInputF(blend.getHandle(), "weight", weight.x, weight.y, weight.z, weight.w);
  } else if (weight.node.isValid()) {
    d->keepAlive.insert(weight.node);
    qelMaterialNodeSetInputN(blend.getHandle(), "weight", weight.node.getHandle());
  }
  blend.commit();
  first.commit();
  second.commit();
  return blend;
}

}  // namespace mxo
