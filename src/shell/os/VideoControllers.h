#pragma once
// The machine's video controllers and their drivers, as the system reports
// them: the display devices of /sys/class/drm (card0, card1, ...) with the
// PCI device each sits on.
//
// name: the model as the driver or the PCI id database names it (the
//   "Model" that a driver with a /proc/driver/<driver> folder lists for the
//   card, as the proprietary NVIDIA driver does; the device's product_name;
//   the vendor and device of pci.ids), else "PCI vvvv:dddd".
// driverVersion: the driver's own version (the "Kernel Module" version in
//   /proc/driver/<driver>/version, /sys/module/<driver>/version), else the
//   kernel release for drivers that are part of the kernel; empty when
//   unknown.

#include <optional>
#include <string>
#include <vector>

namespace os {

struct VideoController {
  std::string name;
  std::string driverVersion;
  std::string driver;   // kernel driver name ("amdgpu", "i915", "nvidia", ...)
  std::string pciSlot;  // "0000:01:00.0"; empty for non-PCI devices
  unsigned vendorId = 0;
  unsigned deviceId = 0;
};

// The controllers in card order. Tests may replace the answer.
std::vector<VideoController> videoControllers();

// Tests: answer this list instead of asking the system; nullopt asks the
// system again.
void setVideoControllersForTesting(std::optional<std::vector<VideoController>> controllers);

// The controllers found under a system root laid out like / (sysRoot holds
// sys/class/drm, sys/module; procRoot holds driver/<driver> and
// sys/kernel/osrelease), with the PCI id databases given (the first readable
// one is used). For tests and for videoControllers().
std::vector<VideoController> readVideoControllers(const std::string& sysRoot, const std::string& procRoot,
                                                  const std::vector<std::string>& pciIdDatabases);

}  // namespace os
