#pragma once
// A scratch file that holds the fuzzer's current input, for readers that
// take a path: made once per process in the temporary folder, rewritten for
// every input, removed when the process ends normally.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

class FuzzInputFile {
 public:
  // suffix: the file name's ending, ".ies" say.
  explicit FuzzInputFile(const std::string& suffix) {
    std::string pattern = (std::filesystem::temp_directory_path() / "marlox-fuzz-XXXXXX").string() + suffix;
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (fd < 0) {
      std::perror("marlox-fuzz: cannot make the input file");
      std::abort();
    }
    ::close(fd);
    path_ = pattern;
  }
  ~FuzzInputFile() { std::remove(path_.c_str()); }
  FuzzInputFile(const FuzzInputFile&) = delete;
  FuzzInputFile& operator=(const FuzzInputFile&) = delete;

  const std::string& path() const { return path_; }

  // Replaces the file's content with the input.
  void write(const std::uint8_t* data, std::size_t size) {
    std::FILE* out = std::fopen(path_.c_str(), "wb");
    if (!out || (size > 0 && std::fwrite(data, 1, size, out) != size) || std::fclose(out) != 0) {
      std::perror("marlox-fuzz: cannot write the input file");
      std::abort();
    }
  }

 private:
  std::string path_;
};
