#pragma once
// The frames a viewport renderer keeps for animation playback: one per scene
// state, keyed by the panel name, ";" and the context's scene-state hash in
// decimal ("modelPanel4;1234567"). Bounded by a number of frames and by
// bytes; when either bound is passed, the least recently acquired frames
// go first (the first of equal stamps in key order), never the one being
// acquired. Main thread only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ViewportFrameCache {
 public:
  struct Entry {
    std::vector<float> pixels;  // 4 floats a pixel, RGBA
    int stamp = 0;              // the use counter when last acquired
  };

  static constexpr std::size_t kMaxFrames = 1000;
  // The default byte bound: 2 GiB a viewport.
  static constexpr std::uint64_t kDefaultMaxBytes = std::uint64_t(2) << 30;

  explicit ViewportFrameCache(std::uint64_t maxBytes = kDefaultMaxBytes) : maxBytes_(maxBytes) {}

  // The key of a scene state of a panel.
  static std::string key(const std::string& panel, std::uint64_t sceneHash);

  // The entry's pixels, inserted empty when the key is new, stamped as the
  // most recent. frameFloats is the size the caller will give a new entry
  // (its present size counts when larger): older entries are dropped until
  // the cache holds at most kMaxFrames frames and, with the acquired one at
  // that size, at most the byte bound (the acquired one is always kept).
  std::vector<float>& acquire(const char* key, std::size_t frameFloats = 0);
  void clear();

  std::size_t size() const { return entries_.size(); }
  bool contains(const std::string& key) const { return entries_.count(key) != 0; }
  // The bytes held by the pixels of every entry.
  std::uint64_t bytes() const;
  std::uint64_t maxBytes() const { return maxBytes_; }
  void setMaxBytes(std::uint64_t maxBytes) { maxBytes_ = maxBytes; }

 private:
  // Erases the least recently acquired entry other than keep.
  void eraseOldest(const Entry* keep);

  int useCounter_ = 0;
  std::map<std::string, Entry> entries_;
  std::uint64_t maxBytes_;
};
