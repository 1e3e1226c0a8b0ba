/*
 * Ties one raw renderer composite handle to the lifetime of a C++ object. The constructor obtains
 * the handle, the setters bind named inputs to it and the destructor releases it, each after the
 * render-thread check.
 */
#include "context/Composite.h"

#include "shell/MarloxThread.h"
#include "wrapper/MarloxError.h"

using Galvor::MarloxThread;

namespace mxo {

Composite::Composite(void* context, qel_uint type) : context_(context) {
  MarloxThread::checkRenderThread();
  // An exception leaving the constructor means the destructor never runs, and at this point there
  // is no handle yet to release.
  if (!context_) checkStatus(QEL_ERROR_INTERNAL_ERROR, "No renderer context for the composite");
  checkStatus(qelContextCreateComposite(context_, type, &handle_));
}

Composite::~Composite() {
  MarloxThread::checkRenderThread();
  // The handle is null when creation failed with a status that did not throw.
  if (!handle_) return;
  // Never throws: a destructor may run while an exception leaves the graph.
  const qel_int status = qelObjectDelete(handle_);
  handle_ = nullptr;
  if (status != QEL_SUCCESS) {
    try {
      checkStatus(status, "Unable to delete composite");
    } catch (...) {
    }
  }
}

void Composite::setInputFloat4(const char* name, float x, float y, float z, float w) const {
  MarloxThread::checkRenderThread();
  checkStatus(qelCompositeSetInput4f(handle_, name, x, y, z, w));
}

// Takes a raw handle such as getHandle() returns; this object neither owns the input nor keeps it
// alive.
void Composite::setInputComposite(const char* name, void* composite) const {
  MarloxThread::checkRenderThread();
  checkStatus(qelCompositeSetInputC(handle_, name, composite));
}

void Composite::setInputFrameBuffer(const char* name, void* frameBuffer) const {
  MarloxThread::checkRenderThread();
  checkStatus(qelCompositeSetInputFb(handle_, name, frameBuffer));
}

void Composite::setInputOp(const char* name, qel_uint operation) const {
  MarloxThread::checkRenderThread();
  checkStatus(qelCompositeSetInputOp(handle_, name, operation));
}

}  // namespace mxo
