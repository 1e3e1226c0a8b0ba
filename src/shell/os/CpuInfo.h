#pragma once
// The processor's name as the system reports it.

#include <istream>
#include <string>

namespace os {

// The name of the machine's processor ("model name" of /proc/cpuinfo);
// empty when the system does not tell.
std::string cpuName();

// The processor name found in text of the /proc/cpuinfo form: the first
// "model name" value, else the first "Model", "Processor" or "cpu model"
// value (systems that have no "model name"); trimmed; empty when none.
std::string cpuNameFromCpuInfo(std::istream& cpuInfo);

}  // namespace os
