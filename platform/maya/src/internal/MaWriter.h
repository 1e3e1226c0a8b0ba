#pragma once
// Writing the scene as a Maya ASCII (.ma) file that reading gives back: the
// same nodes, attributes and connections. Internal to the host library.

#include <string>

#include "internal/Host.h"

namespace mayahost {
namespace detail {

// Writes under a temporary name beside path and renames it into place when
// whole; on failure nothing is left at path that was not there.
bool writeMaFile(Host& h, const std::string& path, std::string* error);

// The scene as .ma text (the file's name goes in its header).
std::string maText(Host& h, const std::string& name);

}  // namespace detail
}  // namespace mayahost
