#pragma once
// The renderer shader handle: either a plain material node or a
// material-support material driven by numbered parameters. Either kind
// attaches itself to shapes and to inputs of other material nodes.

#include <map>
#include <memory>
#include <string>

#include "wrapper/Node.h"

namespace mxo {

struct ShaderData : NodeData {
  ~ShaderData() override { release(); }
  const char* getTypeName() const override { return "Shader"; }
  std::shared_ptr<ObjectData> freshRecord() const override { return std::make_shared<ShaderData>(); }
  // A node handle or a material-support material.
  bool isValid() const override { return handle != nullptr || supportMaterial != nullptr; }

  // Set by the translation scope when the shader's host node changes.
  bool stale = true;
  // -1 unset, -2 a material-support material, else the SDK node type.
  int materialType = -1;
  void* supportContext = nullptr;
  void* supportMaterial = nullptr;
  // Node inputs this material-support material is attached to, by input name.
  std::map<std::string, void*> attachedInputs;
  // The shadow-catcher block.
  bool shadowCatcher = false;
  float shadowColor[4] = {0, 0, 0, 0};
  float shadowWeight = 1.0f;
  bool backgroundIsEnvironment = false;

 protected:
  // A material-support material is detached from every recorded node input
  // (statuses ignored) and deleted (reported).
  void releaseSteps() override;
};

class Shader : public Node {
 public:
  using Data = ShaderData;
  explicit Shader(std::shared_ptr<ShaderData> record = nullptr);
  // The object's record when it is a shader, else a fresh empty one.
  explicit Shader(const Object& object);
  // A material-support material of the type; throws "Unable to create qelx
  // material" on any failure.
  Shader(const MaterialSystem& materialSystem, const Context& context, unsigned supportType);
  // A plain shader: a node of the type (reported on failure), materialType
  // set to the type.
  static Shader createPlain(const MaterialSystem& materialSystem, unsigned nodeType);

  bool isSupportMaterial() const { return data()->supportMaterial != nullptr; }

  // Both report a failing status. A material-support material takes effect at
  // commit; attaching it to an input name it already has detaches it from the
  // node recorded there first.
  void attachToNodeInput(void* node, const char* input) const;
  void detachFromNodeInput(void* node, const char* input) const;
  void commit() const;
  void attachToShape(void* shape) const;
  void detachFromShape(void* shape) const;
  // A numbered parameter of a material-support material: false without a
  // call for a null value; otherwise the status is reported and true.
  bool setParameter(unsigned key, const Value& value) const;

  ShaderData* data() const { return static_cast<ShaderData*>(d_.get()); }
};

}  // namespace mxo
