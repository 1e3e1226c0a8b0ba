/*
 * Finds or inserts a frame by key, stamps it from a rising use counter and drops the
 * lowest-stamped others until both bounds hold; map nodes never move, so the returned reference
 * lasts until its entry is erased.
 */
#include "render/ViewportFrameCache.h"

#include <algorithm>

std::string ViewportFrameCache::key(const std::string& panel, std::uint64_t sceneHash) {
  return panel + ";" + std::to_string(sceneHash);
}

std::vector<float>& ViewportFrameCache::acquire(const char* key, std::size_t frameFloats) {
  Entry& entry = entries_[key ? key : ""];
  entry.stamp = useCounter_++;
  const std::uint64_t ownBytes = std::max(frameFloats, entry.pixels.size()) * sizeof(float);
  // The acquired frame counts at its coming size: with a bound of 100 bytes, others at 80 and 10
  // floats asked, 120 is too much.
  auto othersBytes = [&] { return bytes() - entry.pixels.size() * sizeof(float); };
  while (entries_.size() > 1 && (entries_.size() > kMaxFrames || othersBytes() + ownBytes > maxBytes_))
    eraseOldest(&entry);
  return entry.pixels;
}

void ViewportFrameCache::eraseOldest(const Entry* keep) {
  auto oldest = entries_.end();
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (&it->second != keep && (oldest == entries_.end() || it->second.stamp < oldest->second.stamp)) oldest = it;
  if (oldest != entries_.end()) entries_.erase(oldest);
}

void ViewportFrameCache::clear() {
  entries_.clear();
  useCounter_ = 0;
}

std::uint64_t ViewportFrameCache::bytes() const {
  std::uint64_t total = 0;
  for (const auto& [key, entry] : entries_) total += entry.pixels.size() * sizeof(float);
  return total;
}
