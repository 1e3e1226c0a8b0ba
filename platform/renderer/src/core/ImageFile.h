#pragma once
// Image files the stand-in reads itself: binary and text PPM/PGM ("P6", "P5",
// "P3", "P2"), PFM ("PF", "Pf") and Radiance RGBE (.hdr, flat or run-length
// encoded scanlines, top row first). Other extensions are unsupported formats.

#include <string>
#include <vector>

#include <TolvanePelorin/qel.h>

namespace qelsdk {

struct LoadedImage {
  qel_uint width = 0, height = 0, components = 0;
  std::vector<float> pixels;  // top row first, components per pixel
};

// QEL_SUCCESS, QEL_ERROR_IO_ERROR (missing or unreadable),
// QEL_ERROR_UNSUPPORTED_IMAGE_FORMAT (not a format above) or
// QEL_ERROR_INVALID_IMAGE (a damaged file).
qel_int loadImageFile(const std::string& path, LoadedImage& out);

}  // namespace qelsdk
