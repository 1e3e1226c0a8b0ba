// The OS layer: folders, environment, libraries, threads, the CPU name and
// the video controllers read from a system tree.


#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "shell/os/CpuInfo.h"
#include "shell/os/Environment.h"
#include "shell/os/Folders.h"
#include "shell/os/Library.h"
#include "shell/os/Thread.h"
#include "shell/os/VideoControllers.h"
#include "TestFolder.h"

namespace {

using shelltest::SavedEnv;
using shelltest::TempFolder;

// Creates the missing parent folders first, because an ofstream does not make them.
void writeFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

TEST(OsFolders, TempFolderEndsInSeparator) {
  SavedEnv saved("TMPDIR");
  struct Case {
    const char* tmpdir;  // null: unset
    const char* expected;
  } cases[] = {{nullptr, "/tmp/"}, {"", "/tmp/"}, {"/var/scratch", "/var/scratch/"}, {"/var/scratch/", "/var/scratch/"}};
  // Unset and empty both fall back to /tmp/; a given folder gets a separator only if it lacks one,
  // so "/var/scratch/" is not doubled.
  for (const Case& c : cases) {
    if (c.tmpdir)
      os::setEnv("TMPDIR", c.tmpdir);
    else
      os::unsetEnv("TMPDIR");
    EXPECT_EQ(os::tempFolder(), c.expected) << (c.tmpdir ? c.tmpdir : "(unset)");
  }
}

TEST(OsFolders, LocalDataFolderFollowsXdgThenHome) {
  SavedEnv savedXdg("XDG_DATA_HOME");
  SavedEnv savedHome("HOME");
  os::setEnv("HOME", "/home/ann");
  os::setEnv("XDG_DATA_HOME", "/data/ann/");
  // The trailing separator is dropped, the opposite of tempFolder().
  EXPECT_EQ(os::localDataFolder(), "/data/ann");
  os::setEnv("XDG_DATA_HOME", "relative/data");  // relative values do not count
  EXPECT_EQ(os::localDataFolder(), "/home/ann/.local/share");
  os::unsetEnv("XDG_DATA_HOME");
  EXPECT_EQ(os::localDataFolder(), "/home/ann/.local/share");
}

TEST(OsFolders, CreateFolderMakesOneLevelAndTellsExistingApart) {
  TempFolder scratch;
  // Starts at -1 so that the 0 checked below must have been written by the successful call.
  int error = -1;
  EXPECT_EQ(os::createFolder(scratch / "traces", &error), os::CreateFolderResult::Created);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(std::filesystem::is_directory(scratch / "traces"));
  EXPECT_EQ(os::createFolder(scratch / "traces", &error), os::CreateFolderResult::AlreadyExists);
  // Only the last level is made, so a missing parent gives ENOENT and is not created on the way.
  EXPECT_EQ(os::createFolder(scratch / "missing/traces", &error), os::CreateFolderResult::Failed);
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(std::filesystem::exists(scratch / "missing"));
  EXPECT_EQ(os::createFolder("", &error), os::CreateFolderResult::Failed);
}

TEST(OsEnvironment, UnsetIsNotEmpty) {
  SavedEnv saved("MARLOX_TEST_VARIABLE");
  os::unsetEnv("MARLOX_TEST_VARIABLE");
  EXPECT_FALSE(os::getEnv("MARLOX_TEST_VARIABLE").has_value());
  ASSERT_TRUE(os::setEnv("MARLOX_TEST_VARIABLE", ""));
  // An empty value still counts as set, which is why getEnv returns an optional and not a bare
  // string.
  ASSERT_TRUE(os::getEnv("MARLOX_TEST_VARIABLE").has_value());
  EXPECT_EQ(*os::getEnv("MARLOX_TEST_VARIABLE"), "");
  ASSERT_TRUE(os::setEnv("MARLOX_TEST_VARIABLE", "a:b"));
  EXPECT_EQ(*os::getEnv("MARLOX_TEST_VARIABLE"), "a:b");
  // '=' separates name from value in the environment, so a name cannot contain it; an empty name
  // is refused as well.
  EXPECT_FALSE(os::setEnv("BAD=NAME", "x"));
  EXPECT_FALSE(os::setEnv("", "x"));
}

TEST(OsLibrary, LoadsFindsAndReportsErrors) {
  std::string error;
  EXPECT_EQ(os::loadLibrary("/nonexistent/libnothing.so", &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/libnothing.so"), std::string::npos) << error;

  // A bare file name leaves the search to the system's loader; libm.so.6 is the C math library on
  // glibc systems.
  os::LibraryHandle math = os::loadLibrary("libm.so.6", &error);
  ASSERT_NE(math, nullptr) << error;
  void* cosine = os::librarySymbol(math, "cos", &error);
  EXPECT_NE(cosine, nullptr);
  EXPECT_EQ(os::librarySymbol(math, "no_such_symbol_here", &error), nullptr);
  EXPECT_NE(error.find("no_such_symbol_here"), std::string::npos) << error;

  // The module path of an address is that library's absolute path.
  std::string path = os::modulePath(cosine);
  EXPECT_EQ(path.front(), '/');
  EXPECT_NE(path.find("libm"), std::string::npos) << path;
  EXPECT_TRUE(os::freeLibrary(math, &error)) << error;
  EXPECT_TRUE(os::freeLibrary(nullptr));
  // glibc's dlsym takes a null handle as a search through everything loaded, where cos could be
  // found; the wrapper gives null instead.
  EXPECT_EQ(os::librarySymbol(nullptr, "cos", &error), nullptr);
}

TEST(OsThread, NamesThisAndAnotherThread) {
  EXPECT_NE(os::currentThreadId(), 0u);
  // Kept because the test renames its own thread and has to put the name back at the end.
  std::string original = os::threadName(os::currentThreadId());

  std::mutex mutex;
  std::condition_variable wake;
  bool ready = false, done = false;
  std::uint32_t otherId = 0;
  // The other thread reports its id and then sleeps until done is set, so it is still alive when
  // it is named from outside. Both waits use a predicate, so an early or spurious wake-up does no
  // harm.
  std::thread other([&] {
    std::unique_lock<std::mutex> lock(mutex);
    otherId = os::currentThreadId();
    ready = true;
    wake.notify_all();
    wake.wait(lock, [&] { return done; });
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    wake.wait(lock, [&] { return ready; });
  }
  EXPECT_NE(otherId, os::currentThreadId());
  // Longer than the system keeps: cut to 15 bytes.
  EXPECT_TRUE(os::setThreadName(otherId, "* MarloxThread *"));
  EXPECT_EQ(os::threadName(otherId), "* MarloxThread ");
  EXPECT_TRUE(os::setThreadName(os::currentThreadId(), "shell-main"));
  EXPECT_EQ(os::threadName(os::currentThreadId()), "shell-main");
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Changed under the mutex, so the change cannot fall between the other thread's check of done
    // and its sleep, where the wake-up would be lost.
    done = true;
  }
  wake.notify_all();
  other.join();
  os::setThreadName(os::currentThreadId(), original);
  // A thread that is not one of this process's. (Not the thread just joined:
  // the kernel may list its task for a moment after the join returns.)
  const auto stranger = static_cast<std::uint32_t>(::getppid());
  // The parent process has a valid id but is no task of this process, so naming fails and the name
  // reads as empty.
  EXPECT_FALSE(os::setThreadName(stranger, "stranger"));
  EXPECT_EQ(os::threadName(stranger), "");
}

TEST(OsCpuInfo, NameFromCpuInfoText) {
  // The first "model name" wins, even when later processors differ. Without one, "Model" is used,
  // while the capitalised "Processor" line is not. A "model name" holding only spaces counts as
  // absent, and with neither key the result is empty.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"processor\t: 0\nvendor_id\t: BrellanCores\nmodel name\t: Brellan Tern 8-core @ 2.20GHz\n"
       "processor\t: 1\nmodel name\t: second\n",
       "Brellan Tern 8-core @ 2.20GHz"},
      {"Processor\t: Ostrand R7 Processor rev 4 (r7l)\nprocessor\t: 0\nModel\t: Ostrand Board 3 Model B\n",
       "Ostrand Board 3 Model B"},
      {"processor\t: 0\nBogoMIPS\t: 50.00\nFeatures\t: fp asimd\n", ""},
      {"model name\t:   \nModel\t: Board X\n", "Board X"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    EXPECT_EQ(os::cpuNameFromCpuInfo(in), c.expected) << c.text;
  }
}

class OsVideoControllers : public ::testing::Test {
 protected:
  // An injected list is process-wide and would otherwise reach later tests.
  void TearDown() override { os::setVideoControllersForTesting(std::nullopt); }

  // Lays out one card as sysfs does: the driver and PCI slot in uevent, and the two ids as hex
  // text in files of their own, each ending in a newline.
  void addCard(const std::string& card, const std::string& uevent, const std::string& vendor,
               const std::string& device) {
    const std::string dir = root / ("sys/class/drm/" + card + "/device");
    writeFile(dir + "/uevent", uevent);
    writeFile(dir + "/vendor", vendor + "\n");
    writeFile(dir + "/device", device + "\n");
  }

  TempFolder root;
};

TEST_F(OsVideoControllers, ReadsCardsDriversAndVersions) {
  // Made-up hardware: a Brellan card named through pci.ids with a driver
  // that is part of the kernel, an Ostrand card on a driver that keeps its
  // own /proc/driver folder, a card with its own product name and a module
  // version, and one that no database names; connectors and render nodes
  // are not controllers.
  addCard("card0", "DRIVER=brellandrm\nPCI_SLOT_NAME=0000:03:00.0\n", "0xb4e1", "0x0c90");
  addCard("card1", "DRIVER=ostrandgl\nPCI_SLOT_NAME=0000:01:00.0\n", "0x057a", "0x0a40");
  addCard("card10", "DRIVER=halvardfb\nPCI_SLOT_NAME=0000:05:00.0\n", "0x7e57", "0x0107");
  writeFile(root / "sys/class/drm/card10/device/product_name", "Halvard Vista 7\n");
  writeFile(root / "sys/module/halvardfb/version", "1.2.3\n");
  // Added after card10, and as text "card10" also sorts before "card2"; the order checked below
  // needs the numbers compared.
  addCard("card2", "DRIVER=halvardfb\nPCI_SLOT_NAME=0000:00:02.0\n", "0x7e57", "0x9999");
  // Begins like a card's name, so matching the prefix "card" alone would list it as a controller.
  writeFile(root / "sys/class/drm/card0-DP-1/status", "connected\n");
  writeFile(root / "sys/class/drm/renderD128/dev", "226:128\n");
  // The kernel release stands in as the version of a driver that has none of its own, here
  // brellandrm.
  writeFile(root / "proc/sys/kernel/osrelease", "6.1.0-test\n");
  // The version has to be picked out of the middle of the line: 535.54.03, without the text and
  // build date around it.
  writeFile(root / "proc/driver/ostrandgl/version",
            "OSRM version: Ostrand UNIX x86_64 Kernel Module  535.54.03  Tue Jun  6 22:20:39 UTC 2023\n");
  // The folder is named after the PCI slot in card1's uevent. Its Model line, stripped of tabs and
  // spaces, takes precedence over the "OS-400" that pci.ids has for the same card.
  writeFile(root / "proc/driver/ostrandgl/gpus/0000:01:00.0/information",
            "Model: \t\t Ostrand Lumen A40\nIRQ:   130\n");
  // Vendors start in the first column, their devices after one tab and subsystems after two.
  // Vendor b4e1 with device 0c90 therefore gives "Brellan Graphics [Brellan] Corvus Arc 4". Vendor
  // 7e57 is not listed.
  writeFile(root / "pci.ids",
            "# comment\nb4e1  Brellan Graphics [Brellan]\n\t0c00  Other\n\t0c90  Corvus Arc 4\n"
            "\t\tb4e1 0e3a  Subsystem\n057a  Ostrand Devices\n\t0a40  OS-400\n");

  // A database that does not exist is passed over and the next one in the list is used.
  auto controllers = os::readVideoControllers(root.path(), root / "proc",
                                              {root / "missing.ids", root / "pci.ids"});
  ASSERT_EQ(controllers.size(), 4u);
  EXPECT_EQ(controllers[0].name, "Brellan Graphics [Brellan] Corvus Arc 4");
  EXPECT_EQ(controllers[0].driver, "brellandrm");
  EXPECT_EQ(controllers[0].driverVersion, "6.1.0-test");
  EXPECT_EQ(controllers[0].pciSlot, "0000:03:00.0");
  EXPECT_EQ(controllers[0].vendorId, 0xb4e1u);
  EXPECT_EQ(controllers[0].deviceId, 0x0c90u);
  EXPECT_EQ(controllers[1].name, "Ostrand Lumen A40");
  EXPECT_EQ(controllers[1].driverVersion, "535.54.03");
  // With neither a product name nor a database entry, the name is made from the two ids in hex.
  EXPECT_EQ(controllers[2].name, "PCI 7e57:9999");  // card2 before card10
  EXPECT_EQ(controllers[2].driver, "halvardfb");
  EXPECT_EQ(controllers[2].driverVersion, "1.2.3");
  EXPECT_EQ(controllers[3].name, "Halvard Vista 7");
  EXPECT_EQ(controllers[3].driverVersion, "1.2.3");
}

TEST_F(OsVideoControllers, NoDrmTreeGivesNoneAndTestsCanInjectAList) {
  // A tree without sys/class/drm is no error and gives an empty list.
  EXPECT_TRUE(os::readVideoControllers(root.path(), root / "proc", {}).empty());
  os::VideoController fake;
  fake.name = "Ostrand Lumen A40";
  fake.driverVersion = "2.31.9135";
  // From here videoControllers() answers with this list and not with the machine's own hardware.
  os::setVideoControllersForTesting(std::vector<os::VideoController>{fake});
  auto controllers = os::videoControllers();
  ASSERT_EQ(controllers.size(), 1u);
  EXPECT_EQ(controllers[0].name, "Ostrand Lumen A40");
  EXPECT_EQ(controllers[0].driverVersion, "2.31.9135");
}

}  // namespace
