/*
 * Creates frame buffers from a size or a GL texture and resolves one into another. The creating
 * constructors give Object the context and a fresh record first, then attach the handle once
 * checkStatusThrow has passed, so a failed creation leaves by exception and no FrameBuffer reaches
 * the caller.
 */
#include "wrapper/FrameBuffer.h"

#include "wrapper/Context.h"
#include "wrapper/MarloxError.h"

namespace mxo {

namespace {

// Same value as GL_TEXTURE_2D, so no GL header is needed here.
constexpr qel_uint kGlTexture2D = 0x0DE1;

}  // namespace

FrameBuffer::FrameBuffer() : Object(std::make_shared<FrameBufferData>()) {}

FrameBuffer::FrameBuffer(std::shared_ptr<FrameBufferData> record)
    : Object(record ? std::shared_ptr<ObjectData>(std::move(record)) : std::make_shared<FrameBufferData>()) {}

FrameBuffer::FrameBuffer(const Context& context, unsigned width, unsigned height, const qel_framebuffer_format& format)
    : Object(context, std::make_shared<FrameBufferData>()) {
  const qel_framebuffer_desc desc{width, height};
  void* h = nullptr;
  checkStatusThrow(qelContextCreateFrameBuffer(context.getHandle(), format, &desc, &h));
  d_->attach(h, true);
}

FrameBuffer::FrameBuffer(const Context& context, unsigned glTexture)
    : Object(context, std::make_shared<FrameBufferData>()) {
  void* h = nullptr;
  checkStatusThrow(qelContextCreateFramebufferFromGLTexture2D(context.getHandle(), kGlTexture2D, 0, glTexture, &h));
  d_->attach(h, true);
}

void FrameBuffer::resolve(const FrameBuffer& destination) const {
  // The context is taken from this buffer, not from the destination.
  checkStatusThrow(qelContextResolveFrameBuffer(getContext().getHandle(), getHandle(), destination.getHandle(), QEL_FALSE),
                   "Unable to resolve frame buffer");
}

}  // namespace mxo
