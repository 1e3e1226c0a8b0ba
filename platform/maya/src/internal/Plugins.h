#pragma once
// Loading and unloading plug-in modules. Internal to the host library.

#include <string>
#include <vector>

#include "internal/Host.h"

namespace mayahost {
namespace detail {

bool loadPlugin(Host& h, const std::string& pathOrName, std::string* error);
bool unloadPlugin(Host& h, const std::string& name, bool force, std::string* error);
void unloadAllPlugins(Host& h);
PluginRec* findPlugin(Host& h, const std::string& name);  // by name, file name or path
std::vector<std::string> pluginSearchPath(const Host& h);
std::string findPluginFile(const Host& h, const std::string& name);
void addScriptFolder(Host& h, const std::string& folder);
void removeCommand(Host& h, const std::string& name);
// Nodes of the type become unknown nodes.
void removeNodeType(Host& h, const std::string& name);
PluginRec* pluginOf(const MObject& pluginObject);

}  // namespace detail
}  // namespace mayahost

#include "mel/Interpreter.h"

class MArgList;
class MSyntax;

namespace mayahost {
namespace detail {

// The command-table entry of a registered MPxCommand.
mel::CommandFn makePluginCommand(const std::string& name);
mel::CommandSyntax commandSyntaxOf(const MSyntax& syntax);
MArgList argListOf(const mel::CommandCall& call);

}  // namespace detail
}  // namespace mayahost
