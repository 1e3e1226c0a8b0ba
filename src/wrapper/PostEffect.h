#pragma once
// The renderer post-effect handle. The render settings create, attach, set
// parameters on and detach their post effects.

#include <memory>

#include "wrapper/Object.h"

namespace mxo {

struct PostEffectData : ObjectData {
  const char* getTypeName() const override { return "PostEffect"; }
  std::shared_ptr<ObjectData> freshRecord() const override { return std::make_shared<PostEffectData>(); }
};

class PostEffect : public Object {
 public:
  using Data = PostEffectData;
  explicit PostEffect(std::shared_ptr<PostEffectData> record = nullptr);
  // A new effect of the type; a failure is reported and leaves it empty.
  PostEffect(const Context& context, unsigned type);

  PostEffectData* data() const { return static_cast<PostEffectData*>(d_.get()); }
};

}  // namespace mxo
