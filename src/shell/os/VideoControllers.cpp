/*
 * Lists the video controllers by reading text files below the given system roots.
 * readVideoControllers collects the card nodes in number order, reads driver, slot and ids from
 * each one's device folder, then fills name and version from a chain of sources in which the first
 * non-empty answer wins. The file helpers return an empty string for a missing file as for a
 * missing entry, which lets the chain move on without error handling. videoControllers runs this
 * on the live system unless a list for tests has been set.
 */
#include "shell/os/VideoControllers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>

namespace os {

namespace fs = std::filesystem;

namespace {

// Guards testingControllers, which may be set and read on different threads.
std::mutex testingMutex;
std::optional<std::vector<VideoController>> testingControllers;

std::string readFirstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return std::string();
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  return line;
}

std::string trim(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Takes the id with or without "0x": "0x10de" gives 4318. Empty text, trailing characters or a
// value above 32 bits give 0; a vendor id of 0 then skips the names built from ids.
unsigned parseHexId(const std::string& text) {
  if (text.empty()) return 0;
  char* end = nullptr;
  unsigned long value = std::strtoul(text.c_str(), &end, 16);
  return (end && *end == '\0' && value <= 0xffffffffUL) ? static_cast<unsigned>(value) : 0;
}

// KEY=value lines of a uevent file.
std::string ueventValue(const fs::path& uevent, const std::string& key) {
  std::ifstream in(uevent);
  std::string line;
  while (std::getline(in, line)) {
    // Comparing with the '=' included keeps a longer key with the same start from matching.
    if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
  }
  return std::string();
}

// The value after "Key:" in a "Key: value" file.
std::string keyedValue(const fs::path& file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::size_t colon = line.find(':');
    // Only the first colon splits, so a value may hold colons itself.
    if (colon != std::string::npos && trim(line.substr(0, colon)) == key) return trim(line.substr(colon + 1));
  }
  return std::string();
}

// A driver name that can stand in a path: letters, digits, '_' and '-'.
bool isPlainDriverName(const std::string& driver) {
  if (driver.empty()) return false;
  for (char c : driver)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

// Drivers that keep a /proc/driver/<driver> folder (the proprietary NVIDIA
// one does) write their version line as
// "<XX>RM version: <vendor> UNIX x86_64 Kernel Module  535.54.03  <date>".
std::string procDriverVersion(const fs::path& procRoot, const std::string& driver) {
  std::string line = readFirstLine(procRoot / "driver" / driver / "version");
  // At least one dot is required: "535.54.03" matches, a bare "535" does not and leaves the
  // version to the next source.
  static const std::regex version(R"(Kernel Module\s+([0-9]+(\.[0-9]+)+))");
  std::smatch match;
  if (std::regex_search(line, match, version)) return match[1].str();
  return std::string();
}

// "vvvv  Vendor" lines, each followed by "\tdddd  Device" lines.
std::string pciIdName(const std::vector<std::string>& databases, unsigned vendorId, unsigned deviceId) {
  for (const std::string& database : databases) {
    std::ifstream in(database);
    if (!in) continue;
    char vendorKey[16], deviceKey[16];
    // Four lowercase digits with leading zeros, as pci.ids writes them: 0x2d becomes "002d".
    std::snprintf(vendorKey, sizeof vendorKey, "%04x", vendorId);
    std::snprintf(deviceKey, sizeof deviceKey, "%04x", deviceId);
    std::string vendorName;
    std::string line;
    bool inVendor = false;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      if (line[0] != '\t') {
        // The next unindented line ends the vendor's block; an unlisted device thus yields an
        // empty string, even though the vendor was found.
        if (inVendor) break;
        if (line.compare(0, 4, vendorKey) == 0 && line.size() > 4 && (line[4] == ' ' || line[4] == '\t')) {
          inVendor = true;
          vendorName = trim(line.substr(4));
        }
        continue;
      }
      // Two tabs mark a subsystem line, which belongs to the device above it.
      if (!inVendor || line.size() < 2 || line[1] == '\t') continue;
      if (line.compare(1, 4, deviceKey) == 0 && line.size() > 5)
        return vendorName + " " + trim(line.substr(5));
    }
    return std::string();  // the first readable database decides
  }
  return std::string();
}

}  // namespace

std::vector<VideoController> readVideoControllers(const std::string& sysRoot, const std::string& procRoot,
                                                  const std::vector<std::string>& pciIdDatabases) {
  std::vector<VideoController> result;
  const fs::path drm = fs::path(sysRoot) / "sys/class/drm";
  std::error_code ec;
  if (!fs::is_directory(drm, ec)) return result;

  // Only the card nodes: connectors ("card0-DP-1") and render nodes are not controllers.
  static const std::regex cardName(R"(card([0-9]+))");
  std::vector<std::pair<int, fs::path>> cards;
  // A folder that cannot be opened gives an empty loop through ec, not an exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(drm, ec)) {
    std::string name = entry.path().filename().string();
    std::smatch match;
    if (std::regex_match(name, match, cardName)) cards.emplace_back(std::stoi(match[1].str()), entry.path());
  }
  // The pairs sort by number first, so card2 comes before card10, which sorting by name would
  // reverse.
  std::sort(cards.begin(), cards.end());

  const std::string kernelRelease = readFirstLine(fs::path(procRoot) / "sys/kernel/osrelease");
  for (const auto& card : cards) {
    const fs::path device = card.second / "device";
    if (!fs::exists(device, ec)) continue;
    VideoController controller;
    controller.driver = ueventValue(device / "uevent", "DRIVER");
    controller.pciSlot = ueventValue(device / "uevent", "PCI_SLOT_NAME");
    controller.vendorId = parseHexId(readFirstLine(device / "vendor"));
    controller.deviceId = parseHexId(readFirstLine(device / "device"));

    const bool plainDriver = isPlainDriverName(controller.driver);
    // Driver and slot become parts of a path here, so a driver with other characters or a slot
    // with '/' skips this source.
    if (plainDriver && !controller.pciSlot.empty() && controller.pciSlot.find('/') == std::string::npos)
      controller.name = keyedValue(
          fs::path(procRoot) / "driver" / controller.driver / "gpus" / controller.pciSlot / "information", "Model");
    if (controller.name.empty()) controller.name = readFirstLine(device / "product_name");
    if (controller.name.empty() && controller.vendorId != 0)
      controller.name = pciIdName(pciIdDatabases, controller.vendorId, controller.deviceId);
    if (controller.name.empty() && controller.vendorId != 0) {
      char fallback[32];
      std::snprintf(fallback, sizeof fallback, "PCI %04x:%04x", controller.vendorId, controller.deviceId);
      controller.name = fallback;
    }

    if (plainDriver) controller.driverVersion = procDriverVersion(procRoot, controller.driver);
    if (controller.driverVersion.empty() && plainDriver)
      controller.driverVersion = readFirstLine(fs::path(sysRoot) / "sys/module" / controller.driver / "version");
    // Drivers whose name is not plain get the kernel release too; with no driver at all the
    // version stays empty.
    if (controller.driverVersion.empty() && !controller.driver.empty()) controller.driverVersion = kernelRelease;
    result.push_back(std::move(controller));
  }
  return result;
}

// The lock covers only the copy of the test list, not the slower scan of the file system, which is
// repeated at each call.
std::vector<VideoController> videoControllers() {
  {
    std::lock_guard<std::mutex> lock(testingMutex);
    if (testingControllers) return *testingControllers;
  }
  return readVideoControllers("/", "/proc",
                              {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"});
}

void setVideoControllersForTesting(std::optional<std::vector<VideoController>> controllers) {
  std::lock_guard<std::mutex> lock(testingMutex);
  testingControllers = std::move(controllers);
}

}  // namespace os
