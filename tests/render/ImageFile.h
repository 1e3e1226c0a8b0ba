#pragma once
// Image files as the tests read them back, through OpenImageIO.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// One image file as OpenImageIO reads it: size, channel names and the
// pixels as floats, top row first.
struct ImageFile {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<std::string> channels;
  std::vector<float> pixels;
  std::string description;  // the "ImageDescription" text
  // The index of a channel by name; -1 when the file has none of the name.
  int channel(const std::string& name) const {
    for (std::size_t i = 0; i < channels.size(); ++i)
      if (channels[i] == name) return static_cast<int>(i);
    return -1;
  }
  float at(int x, int row, const std::string& name) const { return at(x, row, channel(name)); }
  float at(int x, int row, int channel) const {
    return pixels[(static_cast<std::size_t>(row) * width + x) * channels.size() + channel];
  }
};
ImageFile readImageFile(const std::filesystem::path& path);
