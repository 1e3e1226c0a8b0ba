#pragma once
// The renderer material system handle, with its material-support context, and
// the value arithmetic that builds nodes on it: each operation folds
// constants and takes the short cuts its table allows, and builds an
// arithmetic node only when an operand is a node.

#include <memory>

#include "wrapper/Object.h"

namespace mxo {

class Shader;
class Value;

struct MaterialSystemData : ObjectData {
  ~MaterialSystemData() override { release(); }
  const char* getTypeName() const override { return "MaterialSystem"; }
  std::shared_ptr<ObjectData> freshRecord() const override { return std::make_shared<MaterialSystemData>(); }
  // The material-support context made for this material system; null when
  // the material system was bound to an existing SDK handle.
  void* supportContext = nullptr;

 protected:
  // The support context is deleted (its status ignored).
  void releaseSteps() override;
};

class MaterialSystem : public Object {
 public:
  using Data = MaterialSystemData;
  explicit MaterialSystem(std::shared_ptr<MaterialSystemData> record = nullptr);
  // The object's record when it is a material system, else a fresh empty one.
  explicit MaterialSystem(const Object& object);
  // Bound to the existing SDK handle, or (handle null) a new material system
  // of the context with its material-support context; failures are reported.
  MaterialSystem(const Context& context, void* handle, bool owned);

  // A BLEND shader of the two by the weight ("color0" at weight 0); with one
  // of them invalid, the other, committed.
  Shader shaderBlend(const Shader& first, const Shader& second, const Value& weight) const;

  Value valueAdd(const Value& a, const Value& b) const;
  Value valueAdd3(const Value& a, const Value& b, const Value& c) const;
  Value valueSub(const Value& a, const Value& b) const;
  Value valueMul(const Value& a, const Value& b) const;
  Value valueDiv(const Value& a, const Value& b) const;
  Value valueSin(const Value& v) const;
  Value valueCos(const Value& v) const;
  Value valueSelectX(const Value& v) const;
  Value valueSelectY(const Value& v) const;
  Value valueSelectZ(const Value& v) const;
  Value valueCombine(const Value& a, const Value& b) const;
  Value valueCombine3(const Value& a, const Value& b, const Value& c) const;
  Value valueDot(const Value& a, const Value& b) const;
  Value valueCross(const Value& a, const Value& b) const;
  Value valueNormalize(const Value& v) const;
  Value valuePow(const Value& a, const Value& b) const;
  Value valueMin(const Value& a, const Value& b) const;
  Value valueMax(const Value& a, const Value& b) const;
  Value valueClamp(const Value& v) const;
  Value valueBlend(const Value& a, const Value& b, const Value& weight) const;
  Value valueMix(const Value& a, const Value& b, const Value& weight) const;
  Value valueNegate(const Value& v) const;
  Value valueRotateXY(const Value& v, const Value& angle) const;
  Value valueLookupUV(int channel) const;

  MaterialSystemData* data() const { return static_cast<MaterialSystemData*>(d_.get()); }
  std::shared_ptr<MaterialSystemData> materialSystemRecord() const {
    return std::static_pointer_cast<MaterialSystemData>(d_);
  }

 private:
  Value arithmetic(unsigned op, const Value& a, const Value& b) const;
};

}  // namespace mxo
