/*
 * Builds IES fixture text and keeps the files in a temporary folder named after the process id,
 * which scratchFolder creates on its first call and a static object deletes at normal exit;
 * writeFile gets its path through scratchFolder, so tests need no setup call.
 */
#include "IesTestSupport.h"

#include <fstream>

#include <unistd.h>

#include "shell/StringUtils.h"

namespace iestest {

namespace {

// Removes the scratch folder when the test process ends.
struct FolderRemover {
  std::filesystem::path folder;
  ~FolderRemover() {
    // Without an error code remove_all may throw, and an exception leaving a destructor would end
    // the process.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

}  // namespace

std::filesystem::path scratchFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path p =
        std::filesystem::temp_directory_path() / ("ies_tests_" + std::to_string(::getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
  }();
  static const FolderRemover remover{folder};
  return folder;
}

std::filesystem::path writeFile(const std::string& name, const std::string& text) {
  std::filesystem::path p = scratchFolder() / name;
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
  return p;
}

std::filesystem::path dataFile(const std::string& name) { return std::filesystem::path(IES_TEST_DATA_DIR) / name; }

std::wstring wide(const std::filesystem::path& path) { return toWide(path.string()); }

std::string iesFile(const std::string& numbers, const std::string& firstLine) {
  return firstLine + "\n[TEST] unit fixture\n[MANUFAC] none\nTILT=NONE\n" + numbers;
}

}  // namespace iestest
