#pragma once
// The owner of one renderer composite node: a per-pixel operation over
// frame buffers, constants and other composites, computed into a frame
// buffer. Unlike the wrapper's handles it is neither shared nor counted: a
// composite lives inside the one operation that builds and computes its
// graph, on that operation's thread, and deletes its node when it goes.
//
// Every operation first makes sure the render thread runs. Failing
// statuses go through checkStatus: critical ones throw MarloxException,
// others are reported and the composite goes on (empty, when creating it
// failed).

#include <TolvanePelorin/qel.h>

namespace mxo {

class Composite {
 public:
  // A composite of the type (QEL_COMPOSITE_*) in the raw renderer context.
  // A null context throws MarloxException (internal error).
  Composite(void* context, qel_uint type);
  // Deletes the node.
  ~Composite();
  Composite(const Composite&) = delete;
  Composite& operator=(const Composite&) = delete;
  Composite(Composite&&) = delete;
  Composite& operator=(Composite&&) = delete;

  void* getHandle() const { return handle_; }

  void setInputFloat4(const char* name, float x, float y, float z, float w) const;
  void setInputComposite(const char* name, void* composite) const;
  void setInputFrameBuffer(const char* name, void* frameBuffer) const;
  void setInputOp(const char* name, qel_uint operation) const;

 private:
  void* handle_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace mxo
