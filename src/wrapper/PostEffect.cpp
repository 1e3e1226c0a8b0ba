/*
 * Creates a post effect on a context and hands it to an owning record.
 */
#include "wrapper/PostEffect.h"

#include <TolvanePelorin/qel.h>

#include "wrapper/Context.h"
#include "wrapper/MarloxError.h"

namespace mxo {

PostEffect::PostEffect(std::shared_ptr<PostEffectData> record)
    : Object(record ? std::shared_ptr<ObjectData>(std::move(record)) : std::make_shared<PostEffectData>()) {}

PostEffect::PostEffect(const Context& context, unsigned type) : Object(context, std::make_shared<PostEffectData>()) {
  void* h = nullptr;
  // The record is already bound to the context, so the effect is deleted before its context can
  // go.
  if (checkStatus(qelContextCreatePostEffect(context.getHandle(), type, &h))) d_->attach(h, true);
}

}  // namespace mxo
