#pragma once
// Helpers of the built-in commands. Internal to the host library.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "internal/Host.h"
#include "mel/Interpreter.h"

namespace mayahost {
namespace detail {

struct FlagSpec {
  const char* shortName;
  const char* longName;
  int argCount;
};

// A built-in's invocation, read against its flags: unknown flags fail with
// the host's "Invalid flag '-x'".
class Args {
 public:
  Args(const mel::CommandCall& call, const std::vector<FlagSpec>& specs);

  bool has(const std::string& longName) const;
  const std::vector<mel::Value>& values(const std::string& longName, size_t use = 0) const;
  std::vector<std::vector<mel::Value>> uses(const std::string& longName) const;
  std::string str(const std::string& longName, size_t i = 0) const;
  int integer(const std::string& longName, size_t i = 0) const;
  double number(const std::string& longName, size_t i = 0) const;
  // A flag's boolean argument, or true when given without one.
  bool flagBool(const std::string& longName, bool absent) const;

  std::vector<mel::Value> positional;
  std::vector<std::string> positionalStrings() const;  // arrays expanded
  const std::string& command() const { return command_; }

 private:
  std::string command_;
  std::vector<std::pair<std::string, std::vector<mel::Value>>> uses_;  // long name, arguments
};

using Builtin = std::function<mel::Value(Args&)>;
void addBuiltin(Host& h, const std::string& name, std::vector<FlagSpec> specs, Builtin fn);

[[noreturn]] void fail(const std::string& message);

mel::Value strings(const std::vector<std::string>& v);

void registerSceneCommands(Host& h);
void registerSetAttr(Host& h);
void registerLightCommands(Host& h);
// A light of the type below a new transform (named as asked, its shape
// after it), as the light commands and shadingNode -asLight make them; the
// transform's name. Fails for a type that is no light.
std::string makeLightWithTransform(Host& h, const std::string& typeName, const std::string& name,
                                   const std::string& command);
void registerFileCommands(Host& h);
void registerSessionCommands(Host& h);
void registerDagCommands(Host& h);
void registerAttributeCommands(Host& h);
void registerPolyCommands(Host& h);
void registerShadingCommands(Host& h);
// renderSettings and editRenderLayerGlobals (RenderGlobals.cpp).
void registerRenderGlobalsCommands(Host& h);

}  // namespace detail
}  // namespace mayahost
