/*
 * Finds the devices the renderer can run on by making a short-lived context on each kind, and
 * turns the user's choice among them into creation flags. The results sit in one process-wide
 * list, built under a lock at first use, which also holds the video controllers with their driver
 * verdicts. updateDeviceOptions writes the GPUs of that list to option variables, and
 * deviceCreationFlags reads the selection back by position, so the list's order is what ties a
 * choice to a device. A device's name decides its certification and, matched against the
 * controllers' names, its driver verdict.
 */
#include "shell/RenderDevices.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <TolvanePelorin/qel.h>

#include "shell/MarloxThread.h"
#include "shell/StringUtils.h"
#include "shell/os/Environment.h"
#include "shell/os/VideoControllers.h"

namespace {

// One row per kind number: the flag a context is created with, and the query that reads the
// device's name from that context. The flag does not follow from the index: kind 4 has 0x40,
// because 0x10 belongs to the CPU in row 8.
struct DeviceKind {
  std::uint32_t creationFlag;
  qel_uint nameInfo;
};

// The CPU comes last, so that the GPUs keep their positions whether or not
// it is counted.
constexpr DeviceKind kDeviceKinds[] = {
    {0x1u, 0x127u},   {0x2u, 0x128u},   {0x4u, 0x129u},   {0x8u, 0x12Au},  {0x40u, 0x12Cu},
    {0x80u, 0x12Du},  {0x100u, 0x12Eu}, {0x200u, 0x12Fu}, {0x10u, 0x12Bu},
};
constexpr int kDeviceKindCount = static_cast<int>(sizeof kDeviceKinds / sizeof kDeviceKinds[0]);

// Certified models, matched whole: two of the maker's workstation cards and
// six of another vendor's.
const char* const kCertifiedExact[] = {
    "Brellan Corvus Studio 9", "Brellan Corvus Studio 7", "Ostrand Lumen A20", "Ostrand Lumen A40",
    "Ostrand Lumen B20",       "Ostrand Lumen B40",       "Ostrand Lumen C60", "Ostrand Lumen C80",
};

// Certified product lines and mobile models of the maker, matched anywhere
// in the device name.
const char* const kCertifiedParts[] = {
    "Corvus Arc 2",    "Corvus Arc 3",   "Corvus Arc 4",     "Corvus Arc 5",    "Corvus Arc 6",
    "Corvus Arc 7",    "Corvus Arc 8",   "Corvus Arc 9",     "Corvus Studio",   "Corvus Halo",
    "Corvus Halo Duo", "Corvus Quill",   "Corvus Vessel",    "Corvus Spire",    "Corvus Tern",
    "Corvus Kestrel",  "Corvus Petrel",  "Corvus Osprey",    "Corvus Heron",    "Corvus Egret",
    "CM-210",          "CM-220",         "CM-230",           "CM-240",          "CM-250",
    "CM-260",          "CM-310",         "CM-320",           "CM-330",          "CM-340",
    "CM-350",          "CM-360",         "CM-410",           "CM-420",          "CM-430",
    "CM-440",          "CM-450",         "CM-460",           "CM-510",          "CM-520",
};
static_assert(sizeof kCertifiedExact / sizeof kCertifiedExact[0] == 8, "eight models are matched whole");
static_assert(sizeof kCertifiedParts / sizeof kCertifiedParts[0] == 40, "forty names are matched as parts");

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
wchar_t lowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

template <typename S>
S lowered(S text) {
  for (auto& c : text) c = lowerAscii(c);
  return text;
}

// The registered render engine, kept for the life of the process.
std::mutex engineMutex;
std::string engineName;
qel_int enginePluginId = -1;

// Gives the plug-in id, or a negative value on failure. One registration is remembered: asking
// again for the same library returns its id without a second call, while another library's success
// replaces it and a failure leaves it in place.
qel_int registerEngine(const char* engineLibrary) {
  if (!engineLibrary) return -1;
  std::lock_guard<std::mutex> lock(engineMutex);
  if (enginePluginId >= 0 && engineName == engineLibrary) return enginePluginId;
  const qel_int id = qelRegisterPlugin(engineLibrary);
  if (id >= 0) {
    engineName = engineLibrary;
    enginePluginId = id;
  }
  return id;
}

// The compatibility test, which also gives the device's name.
QEL_TOOLS_COMPATIBILITY probeDevice(const char* engineLibrary, int kind, std::string* name) {
  const qel_int plugin = registerEngine(engineLibrary);
  if (plugin < 0) return QEL_TOOLS_COMPATIBILITY_TEST_FAILED;
  if (kind < 0 || kind >= kDeviceKindCount) return QEL_TOOLS_COMPATIBILITY_TEST_FAILED;
  const DeviceKind& device = kDeviceKinds[kind];

  qel_context context = nullptr;
  const qel_int created =
      qelCreateContext(QEL_API_VERSION, &plugin, 1, device.creationFlag, nullptr, nullptr, &context);
  if (created == QEL_ERROR_UNSUPPORTED) return QEL_TOOLS_COMPATIBILITY_UNSUPPORTED;
  if (created != QEL_SUCCESS || !context) return QEL_TOOLS_COMPATIBILITY_CREATION_FAILED;

  // From here on the context exists, so no path returns before qelObjectDelete. The result starts
  // as failed and improves only when both name queries succeed.
  QEL_TOOLS_COMPATIBILITY result = QEL_TOOLS_COMPATIBILITY_TEST_FAILED;
  std::size_t size = 0;
  // Asked twice: first for the size alone, then for the characters. A size of 0 passes a null
  // buffer and can only give an empty name, which is not certified.
  if (qelContextGetInfo(context, device.nameInfo, 0, nullptr, &size) == QEL_SUCCESS) {
    std::string buffer(size, '\0');
    if (qelContextGetInfo(context, device.nameInfo, size, size ? &buffer[0] : nullptr, nullptr) == QEL_SUCCESS) {
      // The name comes with its terminating zero.
      *name = std::string(buffer.c_str());
      result = isCertifiedDeviceName(*name) ? QEL_TOOLS_COMPATIBILITY_CERTIFIED : QEL_TOOLS_COMPATIBILITY_UNCERTIFIED;
    }
  }
  // A failed deletion overrides even a certified result, although *name may already be filled by
  // then.
  if (qelObjectDelete(context) != QEL_SUCCESS) result = QEL_TOOLS_COMPATIBILITY_TEST_FAILED;
  return result;
}

std::wstring trimmed(const std::wstring& text) {
  const std::size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return std::wstring();
  const std::size_t last = text.find_last_not_of(L" \t");
  return text.substr(first, last - first + 1);
}

// Runs with listMutex held by renderDeviceList. Kinds that cannot be used are left out, so an
// index in the list is not a kind number: if only kinds 0, 2 and 8 work, they sit at 0, 1 and 2.
RenderDeviceList buildList() {
  RenderDeviceList list;
  if (os::getEnv("QEL_MAYA_DISABLE_GPU")) return list;
  for (int kind = 0; kind < kDeviceKindCount; ++kind) {
    std::string name;
    const QEL_TOOLS_COMPATIBILITY code = probeDevice(kRenderEngineLibrary, kind, &name);
    if (code != QEL_TOOLS_COMPATIBILITY_CERTIFIED && code != QEL_TOOLS_COMPATIBILITY_UNCERTIFIED) continue;
    list.devices.push_back(RenderDevice{name, kDeviceKinds[kind].creationFlag, code, true});
  }
  list.videoControllers = queryVideoControllers();
  checkDriverVersions(list.videoControllers);
  return list;
}

std::mutex listMutex;
std::unique_ptr<RenderDeviceList> theList;

// Option variables through MEL, as the user interface scripts see them.
bool optionVarExists(const char* name) {
  int exists = 0;
  MGlobal::executeCommand(MString("optionVar -ex ") + name, exists);
  return exists != 0;
}

MStringArray stringArrayOptionVar(const char* name) {
  MStringArray values;
  if (optionVarExists(name)) MGlobal::executeCommand(MString("optionVar -q ") + name, values);
  return values;
}

MIntArray intArrayOptionVar(const char* name) {
  MIntArray values;
  if (optionVarExists(name)) MGlobal::executeCommand(MString("optionVar -q ") + name, values);
  return values;
}

void runOptionVar(const MString& command) { MGlobal::executeCommand(command); }

}  // namespace

QEL_TOOLS_COMPATIBILITY checkDeviceCompatibility(const char* engineLibrary, int kind) {
  std::string name;
  return probeDevice(engineLibrary, kind, &name);
}

// The first table needs a whole match, so "Ostrand Lumen A20" passes and "Ostrand Lumen A200" does
// not. For the second, "Brellan Corvus Arc 7 XT" passes because it holds "corvus arc 7". An empty
// name matches neither.
bool isCertifiedDeviceName(const std::string& name) {
  const std::string text = lowered(name);
  for (const char* exact : kCertifiedExact)
    if (text == lowered(std::string(exact))) return true;
  for (const char* part : kCertifiedParts)
    if (text.find(lowered(std::string(part))) != std::string::npos) return true;
  return false;
}

// The lock covers building and lookup, not later reading: the reference stays good only until
// resetRenderDeviceList frees the list. The functions below work on a copy instead.
const RenderDeviceList& renderDeviceList() {
  std::lock_guard<std::mutex> lock(listMutex);
  if (!theList) theList = std::make_unique<RenderDeviceList>(buildList());
  return *theList;
}

RenderDeviceList copyRenderDeviceList() { return renderDeviceList(); }

void resetRenderDeviceList() {
  std::lock_guard<std::mutex> lock(listMutex);
  theList.reset();
  // Taken after listMutex, the same order as when renderDeviceList builds the list and registers
  // the engine; the reverse order could deadlock.
  std::lock_guard<std::mutex> engineLock(engineMutex);
  engineName.clear();
  enginePluginId = -1;
}

std::vector<VideoController> queryVideoControllers() {
  std::vector<VideoController> controllers;
  for (const os::VideoController& c : os::videoControllers())
    controllers.push_back(VideoController{toWide(c.driverVersion), toWide(c.name), true});
  return controllers;
}

// For example, 10.18.13.6838 gives 3 * 10000 + 6838 = 36838, the highest value that
// checkDriverVersions still rejects. On false, *value is left as it was.
bool nvidiaDriverValue(const std::wstring& version, int* value) {
  const std::vector<std::wstring> parts = splitString(version, L'.');
  if (parts.size() != 4 || parts[2].empty()) return false;
  try {
    // The first two numbers are not used; parsing them only checks the form, since a failure is
    // thrown to the catch below.
    parseInteger(parts[0]);
    parseInteger(parts[1]);
    parseInteger(parts[2]);
    const wchar_t last = parts[2].back();
    if (last < L'0' || last > L'9') return false;
    *value = (last - L'0') * 10000 + parseInteger(parts[3]);
    return true;
  } catch (const char*) {
    return false;
  }
}

namespace {

// The maker's drivers read "XX.XXX...": major 15 with minor 301, or later,
// passes. *known is false when the version has another form or its numbers
// do not read.
bool makerDriverPasses(const std::wstring& version, bool* known) {
  *known = false;
  // Six characters, as in "15.301", are the least that hold both numbers. The size test must come
  // first, because it makes version[2] and both substr calls valid.
  if (version.size() < 6 || version[2] != L'.') return true;
  try {
    const int major = parseInteger(version.substr(0, 2));
    const int minor = parseInteger(version.substr(3, 3));
    *known = true;
    return major > 15 || (major == 15 && minor >= 301);
  } catch (const char*) {
    return true;
  }
}

}  // namespace

void checkDriverVersions(std::vector<VideoController>& controllers) {
  // Every controller is judged on its own: a machine with two cards of the
  // maker may have a current driver on one and an old one on the other, and
  // a device must never take the verdict of another card. A version that
  // cannot be read says nothing about the driver: that controller keeps its
  // flag, and the walk goes on.
  for (VideoController& controller : controllers) {
    if (controller.name.find(kMakerVendorName) != std::wstring::npos) {
      bool known = false;
      const bool passes = makerDriverPasses(controller.driverVersion, &known);
      if (known && !passes) controller.driverCompatible = false;
    } else if (controller.name.find(L"NVIDIA") != std::wstring::npos) {
      int value = 0;
      if (!nvidiaDriverValue(controller.driverVersion, &value)) continue;
      if (value <= 36838) controller.driverCompatible = false;  // before 368.39
    }
  }
}

bool deviceDriverCompatible(const std::string& deviceName, const std::vector<VideoController>& controllers) {
  const std::wstring device = lowered(trimmed(toWide(deviceName)));
  // An empty name would be found inside any controller name and take the first verdict. The second
  // walk skips empty controller names for the same reason.
  if (device.empty()) return true;
  // The controller of exactly this name first: "Corvus Halo" must not take
  // the verdict of a "Corvus Halo Duo" listed before it.
  for (const VideoController& controller : controllers)
    if (lowered(trimmed(controller.name)) == device) return controller.driverCompatible;
  for (const VideoController& controller : controllers) {
    const std::wstring name = lowered(trimmed(controller.name));
    if (name.empty()) continue;
    if (name.find(device) != std::wstring::npos || device.find(name) != std::wstring::npos)
      return controller.driverCompatible;
  }
  return true;
}

// Uncertified GPUs are in the result too; only the CPU is left out. Since it is last in the list,
// the remaining indexes equal those of the list, which the option variables depend on.
std::vector<RenderDevice> certifiedDevices() {
  const RenderDeviceList list = copyRenderDeviceList();
  std::vector<RenderDevice> result;
  for (RenderDevice device : list.devices) {
    if (device.creationFlag == kCpuCreationFlag) continue;
    if (!deviceDriverCompatible(device.name, list.videoControllers)) {
      MGlobal::displayWarning(MString("The driver for device '") + MString(device.name) +
                              "' does not meet the minimum requirements for use with Tolvane Pelorin.");
      device.driverCompatible = false;
    }
    result.push_back(device);
  }
  return result;
}

void updateDeviceOptions() {
  const std::vector<RenderDevice> devices = certifiedDevices();

  // The old values and the existence flag have to be read before the removals below wipe them.
  const MStringArray previousNames = stringArrayOptionVar("QEL_DevicesName");
  const MIntArray previousDrivers = intArrayOptionVar("QEL_DriversCompatible");
  const bool driversExisted = optionVarExists("QEL_DriversCompatible");

  // The flags -sva and -iva append, so without these removals each run would add its entries to
  // those of the run before.
  runOptionVar("optionVar -rm QEL_DevicesName");
  runOptionVar("optionVar -rm QEL_DevicesCertified");
  runOptionVar("optionVar -rm QEL_DriversCompatible");
  for (const RenderDevice& device : devices) {
    runOptionVar(MString("optionVar -sva QEL_DevicesName ") + melStringLiteral(MString(device.name)));
    runOptionVar(MString("optionVar -iva QEL_DevicesCertified ") +
                 (device.compatibility == QEL_TOOLS_COMPATIBILITY_CERTIFIED ? "1" : "0"));
    runOptionVar(MString("optionVar -iva QEL_DriversCompatible ") + (device.driverCompatible ? "1" : "0"));
  }

  const MStringArray names = stringArrayOptionVar("QEL_DevicesName");
  const MIntArray drivers = intArrayOptionVar("QEL_DriversCompatible");
  // Equal arrays keep QEL_DevicesSelected, and with it the user's choice; a changed name, order,
  // count or driver result discards it. Without a previous QEL_DriversCompatible the selection is
  // rebuilt in any case.
  bool same = driversExisted && names.length() == previousNames.length() &&
              drivers.length() == previousDrivers.length();
  for (unsigned int i = 0; same && i < names.length(); ++i) same = names[i] == previousNames[i];
  for (unsigned int i = 0; same && i < drivers.length(); ++i) same = drivers[i] == previousDrivers[i];
  if (same) return;

  runOptionVar("optionVar -rm QEL_DevicesSelected");
  bool chosen = false;
  // At most one entry is 1: an uncertified GPU followed by two certified ones with passing drivers
  // gives 0, 1, 0. If none qualifies all are 0, which deviceCreationFlags turns into the CPU.
  for (const RenderDevice& device : devices) {
    const bool select =
        !chosen && device.compatibility == QEL_TOOLS_COMPATIBILITY_CERTIFIED && device.driverCompatible;
    chosen = chosen || select;
    runOptionVar(MString("optionVar -iva QEL_DevicesSelected ") + (select ? "1" : "0"));
  }
}

std::uint32_t deviceCreationFlags() {
  return Galvor::MarloxThread::runOnMainThread<std::uint32_t>([]() -> std::uint32_t {
    MIntArray selected;
    MGlobal::executeCommand("optionVar -q QEL_DevicesSelected", selected);
    const RenderDeviceList list = copyRenderDeviceList();
    if (selected.length() == 0) return kCpuCreationFlag;
    std::uint32_t flags = 0;
    // Entry i speaks for device i, and the shorter of the two ends the walk. With devices 0x1, 0x2
    // and 0x10, a selection of 0, 1 gives 0x2, and 1, 0, 1 gives 0x11.
    for (unsigned int i = 0; i < selected.length() && i < list.devices.size(); ++i)
      if (selected[i] != 0) flags |= list.devices[i].creationFlag;
    return flags == 0 ? kCpuCreationFlag : flags;
  });
}
