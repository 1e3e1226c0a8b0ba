/*
 * Splits paths as plain text, without asking the file system, and copies files through a temporary
 * that is renamed into place. The folder functions share one separator search, so a single
 * backslash turns the forward slashes into ordinary text: "a\b/c" splits after "a".
 */
#include "shell/PathUtils.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace {

// The position of the separator that decides, or npos.
std::size_t lastSeparator(const std::string& path) {
  std::size_t s = path.rfind('\\');
  if (s == std::string::npos) s = path.rfind('/');
  return s;
}

std::string folderPath(std::string path, bool keepSeparator) {
  std::size_t s = lastSeparator(path);
  // The search is repeated after each cut because losing the last backslash brings the forward
  // slashes into play: "a/b\" becomes "a/b" and then gives "a".
  while (s != std::string::npos && s + 1 == path.size()) {
    path.pop_back();
    s = lastSeparator(path);
  }
  if (s == std::string::npos) return std::string();
  return path.substr(0, keepSeparator ? s + 1 : s);
}

}  // namespace

MString getFolderPath(const MString& path, bool keepSeparator) {
  return MString(folderPath(path.str(), keepSeparator));
}

MString getFolderName(const MString& path, bool keepSeparator) {
  const std::string& p = path.str();
  const std::string folder = folderPath(p, false);
  if (folder.empty()) return MString();
  const std::string parent = folderPath(folder, false);
  // A folder part without a separator of its own ("data" of "data\x.png")
  // is the name itself.
  const std::size_t first = lastSeparator(folder) == std::string::npos ? 0 : parent.size() + 1;
  // For "C:\data\textures\wood.png" the folder has 16 characters and its parent 7, so first is 8
  // and last is 15, or 16 with the separator.
  std::size_t last = keepSeparator ? folder.size() : folder.size() - 1;  // inclusive
  if (last >= p.size()) last = p.size() - 1;
  if (first > last) return MString();
  return MString(p.substr(first, last - first + 1));
}

std::string getFolderPathWithSeparator(const std::string& path) {
  // Trailing separators are not dropped here, so "a/b/" comes back whole.
  std::size_t s = lastSeparator(path);
  return s == std::string::npos ? std::string() : path.substr(0, s + 1);
}

bool copyFile(const char* source, const char* destination) {
  if (!source || !destination || !*source || !*destination) return false;
  std::ifstream in(source, std::ios::binary);
  if (!in) return false;
  std::error_code ec;
  // On Linux a directory may open as a stream and fail only when read.
  if (std::filesystem::is_directory(source, ec)) return false;

  static std::atomic<unsigned> counter{0};
  // The process id and the counter keep simultaneous copies to one destination from sharing a
  // temporary.
  const std::string temporary = std::string(destination) + ".copy-" + std::to_string(getpid()) + "-" +
                                std::to_string(counter.fetch_add(1));
  bool ok = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) {
      char buffer[1 << 16];
      while (in) {
        in.read(buffer, sizeof buffer);
        const std::streamsize got = in.gcount();
        if (got > 0 && !out.write(buffer, got)) break;
      }
      // The read loop ends at the end of the file (eof) or on a read error (bad).
      ok = in.eof() && !in.bad() && out.good();
      // Closing flushes the last buffered bytes, so a full disk may show only now.
      out.close();
      ok = ok && !out.fail();
    }
  }
  if (ok) {
    std::filesystem::rename(temporary, destination, ec);
    ok = !ec;
  }
  if (!ok) std::filesystem::remove(temporary, ec);
  return ok;
}
