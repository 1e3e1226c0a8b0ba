/*
 * Records the picture and progress a renderer reports, so that they can be read back. refresh and
 * progress write into a Viewer that each renderer allocates and deletes; the getters return
 * copies, and clearViewer zeroes it. All of them lock its mutex, so one thread may report while
 * another reads.
 */
#include <maya/MPxRenderer.h>

#include <algorithm>
#include <cstring>
#include <mutex>

struct MPxRenderer::Viewer {
  mutable std::mutex m;
  unsigned int refreshes = 0;
  float progress = 0;
  std::vector<unsigned char> image;
  unsigned int width = 0, height = 0, channels = 0, bytesPerChannel = 0;
};

MPxRenderer::MPxRenderer() : viewer_(new Viewer) {}

MPxRenderer::~MPxRenderer() { delete viewer_; }

void MPxRenderer::refresh(const RefreshParams& p) {
  std::lock_guard<std::mutex> lock(viewer_->m);
  ++viewer_->refreshes;
  viewer_->width = p.width;
  viewer_->height = p.height;
  viewer_->channels = p.channels;
  viewer_->bytesPerChannel = p.bytesPerChannel;
  // The first factor is widened so that the product cannot wrap at 32 bits, as 65536 x 65536
  // would.
  size_t size = static_cast<size_t>(p.width) * p.height * p.channels * p.bytesPerChannel;
  // Without data the image still gets its full size, filled with zeros.
  viewer_->image.assign(size, 0);
  if (p.data && size) std::memcpy(viewer_->image.data(), p.data, size);
}

void MPxRenderer::progress(const ProgressParams& p) {
  std::lock_guard<std::mutex> lock(viewer_->m);
  viewer_->progress = p.progress;
}

unsigned int MPxRenderer::refreshCount() const {
  std::lock_guard<std::mutex> lock(viewer_->m);
  return viewer_->refreshes;
}

float MPxRenderer::lastProgress() const {
  std::lock_guard<std::mutex> lock(viewer_->m);
  return viewer_->progress;
}

std::vector<unsigned char> MPxRenderer::lastImage(unsigned int* width, unsigned int* height, unsigned int* channels,
                                                  unsigned int* bytesPerChannel) const {
  std::lock_guard<std::mutex> lock(viewer_->m);
  // Read under the same lock as the image, so the sizes match it.
  if (width) *width = viewer_->width;
  if (height) *height = viewer_->height;
  if (channels) *channels = viewer_->channels;
  if (bytesPerChannel) *bytesPerChannel = viewer_->bytesPerChannel;
  return viewer_->image;
}

void MPxRenderer::clearViewer() {
  std::lock_guard<std::mutex> lock(viewer_->m);
  viewer_->refreshes = 0;
  viewer_->progress = 0;
  viewer_->image.clear();
  viewer_->width = viewer_->height = viewer_->channels = viewer_->bytesPerChannel = 0;
}
