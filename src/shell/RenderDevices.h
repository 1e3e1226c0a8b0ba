#pragma once
// The render devices: which of the machine's devices the renderer can use,
// whether each is a certified model, and whether its video driver is recent
// enough; the user's choice of devices kept in option variables; and the
// creation flags that every renderer context is made with.

#include <cstdint>
#include <string>
#include <vector>

// The render-engine library that the renderer loads.
inline constexpr const char* kRenderEngineLibrary = "libKelvane64.so";
// The creation flag that stands for the CPU.
inline constexpr std::uint32_t kCpuCreationFlag = 0x10u;

// The outcome of testing one device.
enum QEL_TOOLS_COMPATIBILITY : std::int32_t {
  QEL_TOOLS_COMPATIBILITY_CERTIFIED = 0,      // a context was made and the model is certified
  QEL_TOOLS_COMPATIBILITY_TEST_FAILED = 1,    // registration, kind, name query or deletion failed
  QEL_TOOLS_COMPATIBILITY_UNCERTIFIED = 2,    // a context was made, the model is not certified
  QEL_TOOLS_COMPATIBILITY_UNSUPPORTED = 3,    // context creation answered -23
  QEL_TOOLS_COMPATIBILITY_CREATION_FAILED = 4 // context creation failed otherwise
};

struct RenderDevice {
  std::string name;              // the renderer's name for the device
  std::uint32_t creationFlag = 0;
  std::int32_t compatibility = QEL_TOOLS_COMPATIBILITY_CERTIFIED;  // 0 or 2 in the list
  bool driverCompatible = true;
};

struct VideoController {
  std::wstring driverVersion;
  std::wstring name;
  bool driverCompatible = true;
};

struct RenderDeviceList {
  std::vector<RenderDevice> devices;              // in device-kind order, the CPU last
  std::vector<VideoController> videoControllers;  // in the order the system reports them
};

// The maker's vendor name, as video controllers of the maker's cards carry it.
inline constexpr const wchar_t* kMakerVendorName = L"Brellan";

// Tests one device kind (0 to 7 the GPUs, 8 the CPU) with the render-engine
// library of that file name.
QEL_TOOLS_COMPATIBILITY checkDeviceCompatibility(const char* engineLibrary, int kind);

// True when the name is one of the certified models (ASCII case ignored).
bool isCertifiedDeviceName(const std::string& name);

// The process-wide list, built on first use (on the main thread). Empty when
// QEL_MAYA_DISABLE_GPU is set.
const RenderDeviceList& renderDeviceList();
RenderDeviceList copyRenderDeviceList();

// The GPU devices, each with its driver flag taken from the video controller
// of the same name (a device without one passes); a device whose driver fails
// is warned about in the Script Editor.
std::vector<RenderDevice> certifiedDevices();

// The creation flags for a new renderer context: the OR of the selected
// devices' flags, or the CPU's when none is. Any thread.
std::uint32_t deviceCreationFlags();

// Rewrites QEL_DevicesName, QEL_DevicesCertified and QEL_DriversCompatible
// from the devices found, and rebuilds QEL_DevicesSelected (the first fully
// certified GPU) unless the same devices with the same driver results were
// found before. Main thread.
void updateDeviceOptions();

// Steps of building the list. The driver check judges every controller of
// the maker (vendor name in its name, case-sensitive; version "XX.XXX...",
// 15.301 or later passes) and every NVIDIA one (nvidiaDriverValue above
// 36838 passes); a version that cannot be read leaves the flag set.
std::vector<VideoController> queryVideoControllers();
void checkDriverVersions(std::vector<VideoController>& controllers);

// The value of an NVIDIA driver version a.b.c.d: the last digit of c times
// 10000 plus d (23.21.13.9135 gives 39135); false when it has another form.
bool nvidiaDriverValue(const std::wstring& version, int* value);

// Whether a device's driver passed: the flag of the first video controller
// whose name equals the device's, else of the first whose name holds the
// device's or is held by it (ASCII case and surrounding blanks ignored);
// true when no controller matches.
bool deviceDriverCompatible(const std::string& deviceName, const std::vector<VideoController>& controllers);

// Tests: forget the list (references to it become invalid) and the
// render-engine registration.
void resetRenderDeviceList();
