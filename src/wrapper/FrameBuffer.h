#pragma once
// The renderer frame-buffer handle. Creation and resolving throw on failure.

#include <memory>

#include <TolvanePelorin/qel.h>

#include "wrapper/Object.h"

namespace mxo {

struct FrameBufferData : ObjectData {
  const char* getTypeName() const override { return "FrameBuffer"; }
  std::shared_ptr<ObjectData> freshRecord() const override { return std::make_shared<FrameBufferData>(); }
};

class FrameBuffer : public Object {
 public:
  using Data = FrameBufferData;
  // An empty frame buffer (for arrays of them).
  FrameBuffer();
  explicit FrameBuffer(std::shared_ptr<FrameBufferData> record);
  FrameBuffer(const Context& context, unsigned width, unsigned height, const qel_framebuffer_format& format);
  // Over a GL 2D texture (mip level 0).
  FrameBuffer(const Context& context, unsigned glTexture);

  // Resolves this buffer into the destination; throws "Unable to resolve
  // frame buffer".
  void resolve(const FrameBuffer& destination) const;

  FrameBufferData* data() const { return static_cast<FrameBufferData*>(d_.get()); }
};

}  // namespace mxo
