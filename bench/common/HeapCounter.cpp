/*
 * Replaces the C allocation functions with ones that forward to glibc's own and keep a running
 * total of usable block sizes. Each block is added after it is obtained and subtracted before it
 * is released, in two atomics that all threads share.
 */
#include "HeapCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<long long> live{0};
std::atomic<long long> peak{0};

void added(void* pointer) {
  if (!pointer) return;
  const long long now = live += static_cast<long long>(malloc_usable_size(pointer));
  long long highest = peak.load();
  // A failed exchange reloads highest, so the loop ends once this thread stores its total or
  // another has stored a higher one.
  while (now > highest && !peak.compare_exchange_weak(highest, now)) {
  }
}

void removed(void* pointer) {
  if (pointer) live -= static_cast<long long>(malloc_usable_size(pointer));
}

}  // namespace

namespace benchheap {

long long liveBytes() { return live.load(); }
long long peakBytes() { return peak.load(); }
void resetPeak() { peak = live.load(); }

}  // namespace benchheap

extern "C" {
void* malloc(std::size_t size) {
  void* p = __libc_malloc(size);
  added(p);
  return p;
}
void* calloc(std::size_t count, std::size_t size) {
  void* p = __libc_calloc(count, size);
  added(p);
  return p;
}
void* realloc(void* pointer, std::size_t size) {
  // The size must be read first, because the old block may be gone after the call.
  removed(pointer);
  void* p = __libc_realloc(pointer, size);
  // A null result with size 0 means the block was freed, so only a failed resize is added back.
  if (p) added(p);
  else if (pointer && size != 0) added(pointer);  // the old block stays
  return p;
}
void* memalign(std::size_t alignment, std::size_t size) {
  void* p = __libc_memalign(alignment, size);
  added(p);
  return p;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  void* p = memalign(alignment, size);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void free(void* pointer) {
  removed(pointer);
  __libc_free(pointer);
}
}
