#include "context/MarloxContext.h"

MarloxContext::MarloxContext() = default;

MarloxContext::~MarloxContext() = default;

bool MarloxContext::aovEnabled(int id) const {
  return id >= 0 && static_cast<std::size_t>(id) < kAovSlots && aovEnabled_[static_cast<std::size_t>(id)];
}

void MarloxContext::setAovEnabled(int id, bool enabled) {
  if (id >= 0 && static_cast<std::size_t>(id) < kAovSlots) aovEnabled_[static_cast<std::size_t>(id)] = enabled;
}
