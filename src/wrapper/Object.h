#pragma once
// The base handle of renderer objects. A handle holds one shared pointer to a
// record; the record owns the SDK object and deletes it when the last handle
// goes. A record also keeps the owning context's record alive, so a context is
// deleted only after every object made through it, and holds a set of other
// objects that it keeps alive while the SDK refers to them.
//
// Release of a record, when its last reference goes, in this order: the
// kind's own steps (a shape detaches its shader, a material-support shader
// detaches and deletes its material, a material system deletes its support
// context), the kind's own fields (last declared first), the kept-alive
// objects, the SDK object when owned, and last the owner references (a node's
// material system, then the context). So every object goes before its
// context. Release never throws: a failing status is reported.

#include <memory>
#include <set>

namespace mxo {

class Context;
struct ContextData;
struct ObjectData;

class Object {
 public:
  using Data = ObjectData;

  // A fresh empty record: no SDK object, owned, no context.
  Object();
  // Shares the record (a fresh empty one when null).
  explicit Object(std::shared_ptr<ObjectData> record);
  // Fills the record (or a new one) with the SDK object, the context and the
  // owned flag.
  Object(void* handle, const Context& context, bool owned, std::shared_ptr<ObjectData> record = nullptr);
  // Binds the record (or a new one) to the context, without an SDK object.
  Object(const Context& context, std::shared_ptr<ObjectData> record = nullptr);

  // True when the record holds an SDK object.
  bool isValid() const;
  // The owning context; for a context itself a handle without any record.
  Context getContext() const;
  // Drops this handle's share and takes a fresh empty record of the kind of
  // the record it held (a Shape handle a Shape record ...), so that a reset
  // handle of any kind, reset through whichever handle class, still reads a
  // record of its own kind. A handle without a record (a context's
  // getContext) takes an empty context record.
  void reset();

  // The raw SDK handle, null when empty.
  void* getHandle() const;
  // Kind name of the record ("Scene", "Shader" ...).
  const char* getTypeName() const;

  const std::shared_ptr<ObjectData>& record() const { return d_; }
  // Drops the share without taking a new record; only for releasing the
  // fields of a record (the handle is then only destroyed or assigned).
  void drop() { d_.reset(); }
  ObjectData* data() const { return d_.get(); }

  // Identity: two handles denote the same object when they share a record.
  bool operator==(const Object& other) const { return d_ == other.d_; }
  bool operator!=(const Object& other) const { return d_ != other.d_; }

 protected:
  struct NoRecord {};
  explicit Object(NoRecord) {}

  std::shared_ptr<ObjectData> d_;
};

// Orders handles by the address of their records.
struct RecordOrder {
  bool operator()(const Object& a, const Object& b) const { return a.data() < b.data(); }
};

// A record. A kind with release steps or fields of its own overrides
// releaseSteps / releaseFields and calls release() from its destructor, so
// that the release runs while the whole record is still alive.
struct ObjectData {
  ObjectData() = default;
  ObjectData(const ObjectData&) = delete;
  ObjectData& operator=(const ObjectData&) = delete;
  virtual ~ObjectData();
  virtual bool isValid() const { return handle != nullptr; }
  virtual const char* getTypeName() const { return "Object"; }
  // A fresh empty record of this record's kind: no SDK object, owned, no
  // context. Every kind overrides it.
  virtual std::shared_ptr<ObjectData> freshRecord() const { return std::make_shared<ObjectData>(); }

  // Runs the release once (see the top of this file); the owner references
  // go afterwards, with the members.
  void release() noexcept;

  // Binds a newly created SDK object: a held one is deleted first (when
  // owned); a null handle leaves the record empty.
  void attach(void* newHandle, bool ownsNew);

  void* handle = nullptr;
  bool owned = true;
  std::shared_ptr<ContextData> context;
  std::set<Object, RecordOrder> keepAlive;

 protected:
  virtual void releaseSteps() {}
  virtual void releaseFields() {}

 private:
  bool released_ = false;
};

// Reports a failing status met while releasing (never throws).
void reportReleaseStatus(int code);

}  // namespace mxo
