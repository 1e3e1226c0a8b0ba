#pragma once
// The machine's name on the network.

#include <string>

namespace os {

// The host name the system reports (at most 255 bytes); empty when it does
// not tell.
std::string computerName();

}  // namespace os
