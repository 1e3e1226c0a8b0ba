#include "wrapper/Object.h"

#include <exception>

#include <TolvanePelorin/qel.h>

#include "wrapper/Context.h"
#include "wrapper/MarloxError.h"

namespace mxo {

void reportReleaseStatus(int code) {
  if (code == 0) return;
  try {
    checkStatus(code);
  } catch (...) {
    try {
      MarloxError error(std::current_exception(), false);
    } catch (...) {
    }
  }
}

namespace {

// Runs one release step; whatever it throws is reported.
template <class Step>
void guarded(Step step) noexcept {
  try {
    step();
  } catch (...) {
    try {
      MarloxError error(std::current_exception(), false);
    } catch (...) {
    }
  }
}

}  // namespace

ObjectData::~ObjectData() { release(); }

void ObjectData::release() noexcept {
  if (released_) return;
  released_ = true;
  // Kind-specific steps, then the kind's own fields, then the kept-alive
  // set and the SDK object; the context reference goes last (a member, so
  // it is dropped after this body).
  guarded([this] { releaseSteps(); });
  guarded([this] { releaseFields(); });
  guarded([this] { keepAlive.clear(); });
  guarded([this] {
    if (handle && owned) reportReleaseStatus(qelObjectDelete(handle));
    handle = nullptr;
  });
}

void ObjectData::attach(void* newHandle, bool ownsNew) {
  if (handle && owned) reportReleaseStatus(qelObjectDelete(handle));
  handle = newHandle;
  owned = ownsNew;
}

Object::Object() : d_(std::make_shared<ObjectData>()) {}

Object::Object(std::shared_ptr<ObjectData> record) : d_(record ? std::move(record) : std::make_shared<ObjectData>()) {}

Object::Object(void* handle, const Context& context, bool owned, std::shared_ptr<ObjectData> record)
    : d_(record ? std::move(record) : std::make_shared<ObjectData>()) {
  d_->handle = handle;
  d_->owned = owned;
  d_->context = context.contextRecord();
}

Object::Object(const Context& context, std::shared_ptr<ObjectData> record)
    : d_(record ? std::move(record) : std::make_shared<ObjectData>()) {
  d_->owned = true;
  d_->context = context.contextRecord();
}

bool Object::isValid() const { return d_ && d_->isValid(); }

Context Object::getContext() const { return Context::fromRecordOrNone(d_ ? d_->context : nullptr); }

void Object::reset() {
  // Only a context's handles ever hold no record.
  d_ = d_ ? d_->freshRecord() : std::make_shared<ContextData>();
}

void* Object::getHandle() const { return d_ ? d_->handle : nullptr; }

const char* Object::getTypeName() const { return d_ ? d_->getTypeName() : "Object"; }

}  // namespace mxo
