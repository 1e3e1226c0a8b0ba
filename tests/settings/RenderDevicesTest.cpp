// Render devices: the compatibility test against the renderer's devices, the
// driver rules, the device list, the option variables that keep the user's
// choice, and the creation flags made from it.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MStringArray.h>

#include <TolvanePelorin/qel_testing.h>

#include "SettingsFixture.h"
#include "shell/MarloxThread.h"
#include "shell/RenderDevices.h"

namespace {

// Follows the user's hardware from raw device and driver data to the flags that a render context
// is created with. The plain tests feed version strings, controller lists and names straight to
// the checks. The fixture tests describe a machine with qeltest::setDevice and setControllers,
// then call updateDeviceOptions, which writes the option variables that deviceCreationFlags turns
// into bits. The device list is built once, so the machine must be described before the first call
// that needs it, and resetRenderDeviceList must follow a later change. Each constant here is one
// device's bit, so choices combine with a bitwise or.
constexpr unsigned kGpu0 = 0x1, kGpu1 = 0x2, kGpu2 = 0x4, kGpu3 = 0x8, kCpu = 0x10;

// The aggregate takes the version before the name, the reverse of these parameters. The flag
// starts as true, so a false after the walk was put there by the walk.
VideoController controller(const wchar_t* name, const wchar_t* version) {
  return VideoController{version, name, true};
}

// The system's records hold narrow strings; the device list turns them into the wide strings that
// the version checks read.
os::VideoController osController(const char* name, const char* version) {
  os::VideoController c;
  c.name = name;
  c.driverVersion = version;
  return c;
}

// Takes the list by value because checkDriverVersions writes its verdicts into the elements. The
// flags come back in controller order, so a case can say which card failed.
std::vector<bool> flagsAfterWalk(std::vector<VideoController> controllers) {
  checkDriverVersions(controllers);
  std::vector<bool> flags;
  for (const auto& c : controllers) flags.push_back(c.driverCompatible);
  return flags;
}

// The name is joined to the command without quotes, so it must be a plain identifier.
MIntArray intArray(const char* name) {
  MIntArray values;
  MGlobal::executeCommand(MString("optionVar -q ") + name, values);
  return values;
}

// Copies into a standard vector so that EXPECT_EQ can compare whole lists and print both on
// failure.
std::vector<int> ints(const char* name) {
  MIntArray a = intArray(name);
  std::vector<int> out;
  for (unsigned i = 0; i < a.length(); ++i) out.push_back(a[i]);
  return out;
}

std::vector<std::string> strings(const char* name) {
  MStringArray a;
  MGlobal::executeCommand(MString("optionVar -q ") + name, a);
  std::vector<std::string> out;
  for (unsigned i = 0; i < a.length(); ++i) out.push_back(a[i].str());
  return out;
}

// Absence is asked for separately, since a query of the value is not a clear test for a variable
// that does not exist.
bool exists(const char* name) {
  int e = 0;
  MGlobal::executeCommand(MString("optionVar -ex ") + name, e);
  return e != 0;
}

}  // namespace

TEST(DriverVersions, NvidiaVersionValues) {
  struct Case {
    const wchar_t* version;
    bool ok;
    int value;
  };
  // A readable version has exactly four numeric parts. Its value is the last digit of the third
  // part followed by the fourth: 23.21.13.9135 gives 3 and 9135, so 39135. Three parts, five
  // parts, an empty part or a letter in any place gives false.
  const Case cases[] = {
      {L"23.21.13.9135", true, 39135}, {L"21.21.13.6839", true, 36839}, {L"21.21.13.6838", true, 36838},
      {L"21.21.13", false, 0},         {L"21.21.13.6839.1", false, 0},  {L"21.21..6839", false, 0},
      {L"x.21.13.6839", false, 0},     {L"21.21.13.68a", false, 0},     {L"", false, 0},
  };
  for (const Case& c : cases) {
    // The value is compared only after a success; what a failed call leaves in it is not part of
    // the contract.
    int value = -1;
    // Copying wide characters one by one into a narrow string works for the message because the
    // versions are plain ASCII.
    EXPECT_EQ(nvidiaDriverValue(c.version, &value), c.ok) << std::string(c.version, c.version + wcslen(c.version));
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(DriverVersions, TheWalkJudgesEveryControllerOnItsOwn) {
  struct Case {
    const char* what;
    std::vector<VideoController> controllers;
    std::vector<bool> expected;
  };
  // The major number decides before the minor one: 15.300 fails and 15.301 passes, but 14.999
  // fails and 16.150 passes although 999 is above 301 and 150 below it. For NVIDIA the limit lies
  // at 36839, so 21.21.13.6838 fails and 21.21.13.6839 passes. A version that cannot be read
  // leaves the flag at true and must not end the walk, or an old driver further down the list
  // would go unnoticed.
  const Case cases[] = {
      {"maker versions",
       {controller(L"Brellan Corvus Arc 4", L"15.300.1025.1001")},
       {false}},
      {"maker minimum passes",
       {controller(L"Brellan Corvus Arc 4", L"15.301.1025.1001")},
       {true}},
      {"maker newer major passes",
       {controller(L"Brellan Corvus Arc 4", L"16.150.2211.0")},
       {true}},
      {"maker old major",
       {controller(L"Brellan Corvus Arc 4", L"14.999.0.0")},
       {false}},
      // An old driver on the second card fails though the first card's passes.
      {"an old driver after a passing one still fails",
       {controller(L"Brellan Corvus Arc 4", L"15.300.0.0"), controller(L"Brellan Corvus Halo", L"16.1.0.0"),
        controller(L"Brellan Corvus Quill", L"14.000.0.0")},
       {false, true, false}},
      {"the second of two cards",
       {controller(L"Brellan Corvus Halo", L"16.100.0.0"), controller(L"Brellan Corvus Halo", L"15.200.0.0")},
       {true, false}},
      {"a maker version of another form is skipped",
       {controller(L"Brellan Corvus Arc 4", L"15.3"), controller(L"Brellan Corvus Halo", L"14.000.0.0")},
       {true, false}},
      {"a maker version that does not read is skipped, and the walk goes on",
       {controller(L"Brellan Corvus Arc 4", L"1x.300.0"), controller(L"Brellan Corvus Arc 4", L"15.3x0.0"),
        controller(L"NVIDIA Card", L"21.21.13.6838"), controller(L"Brellan Corvus Halo", L"14.000.0.0")},
       {true, true, false, false}},
      {"NVIDIA versions",
       {controller(L"NVIDIA Card", L"21.21.13.6838"), controller(L"NVIDIA Card", L"21.21.13"),
        controller(L"NVIDIA Card", L"21.21.13.6839"), controller(L"NVIDIA Card", L"21.21.13.1000")},
       {false, true, true, false}},
      {"vendor names are matched case-sensitively, others skipped",
       {controller(L"brellan corvus arc 4", L"14.000.0.0"), controller(L"nvidia card", L"21.21.13.6838"),
        controller(L"Ostrand Lumen A20", L"1.0.0.0")},
       {true, true, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(flagsAfterWalk(c.controllers), c.expected) << c.what;
}

TEST(DriverVersions, ADeviceTakesTheVerdictOfTheControllerOfItsName) {
  // The order and the verdicts are chosen to expose a wrong match. "Halo Duo" comes first and
  // holds "Halo" but carries the opposite verdict, so a search that stops at the first partial
  // match would return false for "Brellan Corvus Halo". The exact entry has outer spaces and other
  // letter case, which the comparison must ignore.
  const std::vector<VideoController> controllers = {
      VideoController{L"14.000.0.0", L"Brellan Corvus Halo Duo", false},
      VideoController{L"16.000.0.0", L" brellan corvus halo ", true},
      VideoController{L"16.000.0.0", L"BRELLAN CORVUS QUILL (rev 2)", true},
      VideoController{L"14.000.0.0", L"Brellan Corvus Arc", false},
  };
  // The exact name wins over a name listed before it that holds it.
  EXPECT_TRUE(deviceDriverCompatible("Brellan Corvus Halo", controllers));
  EXPECT_FALSE(deviceDriverCompatible("Brellan Corvus Halo Duo", controllers));
  // Without an exact name, the first that holds it or is held by it.
  EXPECT_TRUE(deviceDriverCompatible("Brellan Corvus Quill", controllers));
  // Here the device name is the longer one: "Brellan Corvus Arc 4" holds the controller name
  // "Brellan Corvus Arc" and takes its false.
  EXPECT_FALSE(deviceDriverCompatible("Brellan Corvus Arc 4", controllers));
  // No controller of its name: another card's verdict does not count.
  EXPECT_TRUE(deviceDriverCompatible("Brellan Corvus Kestrel", controllers));
  // With no controllers at all there is no verdict against the device, so it counts as compatible.
  EXPECT_TRUE(deviceDriverCompatible("Brellan Corvus Halo", {}));
}

TEST(CertifiedNames, ExactNamesAndProductLinesIgnoringCase) {
  EXPECT_TRUE(isCertifiedDeviceName("Brellan Corvus Studio 9"));
  EXPECT_TRUE(isCertifiedDeviceName("ostrand lumen a20"));
  EXPECT_FALSE(isCertifiedDeviceName("Ostrand Lumen A20 Ti"));  // exact names only whole
  EXPECT_TRUE(isCertifiedDeviceName("Brellan Corvus Arc 4 (8 GB)"));
  EXPECT_TRUE(isCertifiedDeviceName("Brellan Mobility CM-420"));
  EXPECT_FALSE(isCertifiedDeviceName("Stand-in CPU"));
  // The empty string is contained in every string, so a search for the device name inside the
  // known names would wrongly accept it.
  EXPECT_FALSE(isCertifiedDeviceName(""));
}

class RenderDevicesTest : public SettingsTest {
 protected:
  // The user's choice in the render-settings window.
  void choose(const std::vector<int>& selected) {
    // The -iva flag appends to an existing array, so without this removal the new values would
    // land behind the old ones and shift every position.
    mel("optionVar -rm QEL_DevicesSelected");
    for (int s : selected) mel("optionVar -iva QEL_DevicesSelected " + std::to_string(s));
  }
};

TEST_F(RenderDevicesTest, CompatibilityCodesComeFromTheRenderersDevices) {
  qeltest::setDevice(kGpu0, 0, "Brellan Corvus Arc 4 (8 GB)");
  qeltest::setDevice(kGpu1, 0, "Generic Display Adapter");
  qeltest::setDevice(kGpu2, QEL_ERROR_UNSUPPORTED, "x");
  qeltest::setDevice(kGpu3, QEL_ERROR_UNSPECIFIED, "y");
  EXPECT_EQ(checkDeviceCompatibility(kRenderEngineLibrary, 0), QEL_TOOLS_COMPATIBILITY_CERTIFIED);
  EXPECT_EQ(checkDeviceCompatibility(kRenderEngineLibrary, 1), QEL_TOOLS_COMPATIBILITY_UNCERTIFIED);
  EXPECT_EQ(checkDeviceCompatibility(kRenderEngineLibrary, 2), QEL_TOOLS_COMPATIBILITY_UNSUPPORTED);
  EXPECT_EQ(checkDeviceCompatibility(kRenderEngineLibrary, 3), QEL_TOOLS_COMPATIBILITY_CREATION_FAILED);
  // Index 8 is the last one accepted; 9 and -1 lie outside the range and give a failed test
  // instead of a device verdict.
  EXPECT_EQ(checkDeviceCompatibility(kRenderEngineLibrary, 8), QEL_TOOLS_COMPATIBILITY_UNCERTIFIED);
  EXPECT_EQ(checkDeviceCompatibility(kRenderEngineLibrary, 9), QEL_TOOLS_COMPATIBILITY_TEST_FAILED);
  EXPECT_EQ(checkDeviceCompatibility(kRenderEngineLibrary, -1), QEL_TOOLS_COMPATIBILITY_TEST_FAILED);
  EXPECT_EQ(checkDeviceCompatibility("libNoSuchEngine.so", 0), QEL_TOOLS_COMPATIBILITY_TEST_FAILED);
  // Every test context was deleted again.
  EXPECT_EQ(qeltest::liveCount("Context"), 0u);

  // A failed name query fails the test, and the context still goes.
  qeltest::injectStatus("qelContextGetInfo", QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(checkDeviceCompatibility(kRenderEngineLibrary, 0), QEL_TOOLS_COMPATIBILITY_TEST_FAILED);
  EXPECT_EQ(qeltest::liveCount("Context"), 0u);
  // The test counts as passed only if its context can be deleted too, so a certified device still
  // ends as a failed test here.
  qeltest::injectStatus("qelObjectDelete", QEL_ERROR_INVALID_OBJECT);
  EXPECT_EQ(checkDeviceCompatibility(kRenderEngineLibrary, 0), QEL_TOOLS_COMPATIBILITY_TEST_FAILED);
}

TEST_F(RenderDevicesTest, TheListHoldsUsableDevicesInKindOrderWithTheCpuLast) {
  qeltest::setDevice(kGpu1, 0, "Brellan Corvus Halo");
  // The bits do not simply follow the GPU number: 1 << 4 would be 0x10, which is the CPU's bit.
  qeltest::setDevice(0x40, 0, "Generic Display Adapter");  // GPU 4
  qeltest::setDevice(kGpu2, QEL_ERROR_UNSUPPORTED, "not listed");
  setControllers({osController("Brellan Corvus Halo", "16.100.0.0")});
  const RenderDeviceList list = copyRenderDeviceList();
  ASSERT_EQ(list.devices.size(), 3u);
  EXPECT_EQ(list.devices[0].name, "Brellan Corvus Halo");
  // A position in the list is not the device number. GPU 1 is the first entry because GPU 0 is not
  // present, so the flag has to be taken from the entry.
  EXPECT_EQ(list.devices[0].creationFlag, kGpu1);
  EXPECT_EQ(list.devices[0].compatibility, QEL_TOOLS_COMPATIBILITY_CERTIFIED);
  EXPECT_EQ(list.devices[1].creationFlag, 0x40u);
  EXPECT_EQ(list.devices[1].compatibility, QEL_TOOLS_COMPATIBILITY_UNCERTIFIED);
  EXPECT_EQ(list.devices[2].name, qeltest::deviceName(kCpu));
  EXPECT_EQ(list.devices[2].creationFlag, kCpu);
  ASSERT_EQ(list.videoControllers.size(), 1u);
  EXPECT_EQ(list.videoControllers[0].name, L"Brellan Corvus Halo");
  EXPECT_EQ(list.videoControllers[0].driverVersion, L"16.100.0.0");

  // Built once: later changes of the machine are not seen.
  qeltest::setDevice(kGpu0, 0, "Brellan Corvus Arc 4");
  // A list built anew would hold four devices, now that GPU 0 exists.
  EXPECT_EQ(copyRenderDeviceList().devices.size(), 3u);

  // The GPUs only, with their driver verdicts.
  const std::vector<RenderDevice> gpus = certifiedDevices();
  // Despite the function's name, the uncertified "Generic Display Adapter" is among the two; only
  // the CPU entry is left out.
  ASSERT_EQ(gpus.size(), 2u);
  EXPECT_TRUE(gpus[0].driverCompatible);
}

TEST_F(RenderDevicesTest, DisablingGpusEmptiesTheList) {
  ScopedEnv disable("QEL_MAYA_DISABLE_GPU", "");
  qeltest::setDevice(kGpu0, 0, "Brellan Corvus Arc 4");
  setControllers({osController("Brellan Corvus Arc 4", "16.100.0.0")});
  const RenderDeviceList list = copyRenderDeviceList();
  EXPECT_TRUE(list.devices.empty());
  EXPECT_TRUE(list.videoControllers.empty());
  // No context was created, so the devices are not even probed when GPUs are disabled.
  EXPECT_EQ(qeltest::callCount("qelCreateContext"), 0u);
  // The list is empty and holds no CPU entry either, so the CPU flag is a fallback of its own and
  // does not come from the list.
  EXPECT_EQ(deviceCreationFlags(), kCpu);
}

TEST_F(RenderDevicesTest, DevicesWithFailingDriversAreWarnedAboutAndKept) {
  qeltest::setDevice(kGpu0, 0, "Brellan Corvus Arc 4");
  qeltest::setDevice(kGpu1, 0, "Brellan Corvus Halo");
  setControllers({osController("Brellan Corvus Arc 4", "15.200.0.0"), osController("Ostrand Lumen A20", "1.0")});
  const std::vector<RenderDevice> gpus = certifiedDevices();
  ASSERT_EQ(gpus.size(), 2u);
  EXPECT_FALSE(gpus[0].driverCompatible);
  EXPECT_TRUE(gpus[1].driverCompatible);  // no controller of its name
  // The comparison covers the whole list of warnings, so a second one, for the device without a
  // controller, would fail it.
  EXPECT_EQ(warnings(), (std::vector<std::string>{"The driver for device 'Brellan Corvus Arc 4' does not meet the "
                                                  "minimum requirements for use with Tolvane Pelorin."}));
}

TEST_F(RenderDevicesTest, AnOldDriverOnTheSecondCardIsFlaggedThoughTheFirstPasses) {
  qeltest::setDevice(kGpu0, 0, "Brellan Corvus Halo");
  qeltest::setDevice(kGpu1, 0, "Brellan Corvus Halo Duo");
  setControllers({osController("Brellan Corvus Halo", "16.100.0.0"),
                  osController("Brellan Corvus Halo Duo", "15.200.0.0")});
  updateDeviceOptions();
  // The second device's name holds the first one's, yet it takes the verdict of its own
  // controller: 15.200 is below 15.301, so 0.
  EXPECT_EQ(ints("QEL_DriversCompatible"), (std::vector<int>{1, 0}));
  EXPECT_EQ(ints("QEL_DevicesSelected"), (std::vector<int>{1, 0}));
  EXPECT_EQ(warnings(), (std::vector<std::string>{"The driver for device 'Brellan Corvus Halo Duo' does not meet "
                                                  "the minimum requirements for use with Tolvane Pelorin."}));
}

TEST_F(RenderDevicesTest, OptionVariablesKeepTheChoiceWhileTheDevicesStayTheSame) {
  qeltest::setDevice(kGpu0, 0, "Generic Display Adapter");
  qeltest::setDevice(kGpu1, 0, "Brellan Corvus Arc 4");
  qeltest::setDevice(kGpu2, 0, "Brellan Corvus Halo");
  // Only one controller is reported; the two other GPUs have none of their name and therefore
  // count as having a compatible driver.
  setControllers({osController("Brellan Corvus Arc 4", "16.000.0.0")});

  // First run: the first fully certified GPU is chosen.
  updateDeviceOptions();
  EXPECT_EQ(strings("QEL_DevicesName"),
            (std::vector<std::string>{"Generic Display Adapter", "Brellan Corvus Arc 4", "Brellan Corvus Halo"}));
  EXPECT_EQ(ints("QEL_DevicesCertified"), (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(ints("QEL_DriversCompatible"), (std::vector<int>{1, 1, 1}));
  // Position 0 has a compatible driver but no certified name, so the choice falls on position 1.
  // Position 2 would qualify too, but only the first is taken.
  EXPECT_EQ(ints("QEL_DevicesSelected"), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(deviceCreationFlags(), kGpu1);

  // The user's choice of two GPUs survives the next load.
  choose({1, 0, 1});
  // Positions 0 and 2 give 0x1 | 0x4 = 0x5. The user may choose the uncertified GPU, which the
  // automatic choice passes over.
  EXPECT_EQ(deviceCreationFlags(), kGpu0 | kGpu2);
  updateDeviceOptions();
  EXPECT_EQ(ints("QEL_DevicesSelected"), (std::vector<int>{1, 0, 1}));

  // Positions beyond the listed devices are ignored.
  choose({0, 0, 0, 0, 1});
  // The only 1 stands at position 4 while three GPUs are listed, so no GPU bit is set and the CPU
  // is used.
  EXPECT_EQ(deviceCreationFlags(), kCpu);

  // A choice removed by hand is not rebuilt: rendering falls back to the CPU.
  mel("optionVar -rm QEL_DevicesSelected");
  // Names, certification and driver verdicts equal the stored ones, so the update leaves the
  // selection alone, even when it is gone.
  updateDeviceOptions();
  EXPECT_FALSE(exists("QEL_DevicesSelected"));
  EXPECT_EQ(deviceCreationFlags(), kCpu);

  // A driver verdict that changes rebuilds the choice.
  resetRenderDeviceList();
  setControllers({osController("Brellan Corvus Arc 4", "15.000.0.0")});
  updateDeviceOptions();
  EXPECT_EQ(ints("QEL_DriversCompatible"), (std::vector<int>{1, 0, 1}));
  // 15.000 fails the driver rule, so position 1 drops out and position 2 is the first GPU with
  // both a certified name and a compatible driver. The variable is written again although it had
  // been removed.
  EXPECT_EQ(ints("QEL_DevicesSelected"), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(deviceCreationFlags(), kGpu2);
}

TEST_F(RenderDevicesTest, WithGpusDisabledTheVariablesGoAndTheCpuRenders) {
  qeltest::setDevice(kGpu0, 0, "Brellan Corvus Arc 4");
  updateDeviceOptions();
  // The variables must exist at this point, or their absence further down would prove nothing.
  ASSERT_EQ(ints("QEL_DevicesSelected"), (std::vector<int>{1}));

  ScopedEnv disable("QEL_MAYA_DISABLE_GPU", "1");
  resetRenderDeviceList();
  updateDeviceOptions();
  EXPECT_FALSE(exists("QEL_DevicesName"));
  EXPECT_FALSE(exists("QEL_DevicesCertified"));
  EXPECT_FALSE(exists("QEL_DriversCompatible"));
  EXPECT_EQ(deviceCreationFlags(), kCpu);
}

TEST_F(RenderDevicesTest, NoCertifiedGpuMeansNoChoice) {
  qeltest::setDevice(kGpu0, 0, "Generic Display Adapter");
  updateDeviceOptions();
  EXPECT_EQ(ints("QEL_DevicesCertified"), (std::vector<int>{0}));
  // The selection is still written, with a 0 for the GPU, so "nothing chosen" differs from a
  // variable that does not exist. Both lead to the CPU flag.
  EXPECT_EQ(ints("QEL_DevicesSelected"), (std::vector<int>{0}));
  EXPECT_EQ(deviceCreationFlags(), kCpu);
}

TEST_F(RenderDevicesTest, DeviceNamesReachTheOptionVariablesVerbatim) {
  // The quotes, the backslash and the semicolon would end a MEL string and start a second command
  // if the name were pasted unescaped into a script.
  const std::string name = "Brellan \"Corvus\" Arc 4 \\ ; print \"x\"";
  qeltest::setDevice(kGpu0, 0, name);
  updateDeviceOptions();
  EXPECT_EQ(strings("QEL_DevicesName"), std::vector<std::string>{name});
  EXPECT_TRUE(errors().empty());
}

TEST_F(RenderDevicesTest, CreationFlagsCanBeAskedForFromAnotherThread) {
  qeltest::setDevice(kGpu0, 0, "Brellan Corvus Arc 4");
  updateDeviceOptions();
  std::atomic<bool> done{false};
  // A plain integer is enough: the thread writes it before it sets done, and it is read only after
  // join().
  std::uint32_t flags = 0;
  std::thread renderThread([&] {
    flags = deviceCreationFlags();
    done.store(true);
  });
  // The main thread must go on serving work handed to it. With a plain join() here, a call that
  // waits for the main thread would never return.
  Galvor::MarloxThread::waitWhileServingMainThread([&] { return done.load(); });
  renderThread.join();
  EXPECT_EQ(flags, kGpu0);
}
