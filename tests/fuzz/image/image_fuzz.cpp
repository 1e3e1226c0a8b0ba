// libFuzzer entry point for the image files that Viewport 2.0's texture
// manager decodes (and the translation scope converts): each input is
// written to a file, decoded into a raster, read back and released. The
// first byte picks the file's extension, so each decoder gets its share.
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <maya/MGlobal.h>
#include <maya/MTextureManager.h>
#include <maya/MViewport2Renderer.h>
#include <mayahost/Session.h>

namespace {

char folder[] = "/tmp/image_fuzz_XXXXXX";

// The folder goes when the fuzzer ends.
void cleanUp() {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

std::string setUp() {
  if (!::mkdtemp(folder)) ::abort();
  std::atexit(cleanUp);
  mayahost::Session& s = mayahost::Session::current();
  s.reset();
  s.setMode(MGlobal::kInteractive);
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = setUp();
  if (size == 0) return 0;
  static const char* const extensions[] = {"png", "exr", "tif", "ppm", "pfm", "jpg", "hdr", "tga"};
  const std::string path = dir + "/image." + extensions[data[0] % 8];
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  MHWRender::MTextureManager* manager = MHWRender::MRenderer::theRenderer()->getTextureManager();
  if (MHWRender::MTexture* texture = manager->acquireTexture(path.c_str(), 0, true, MString(), -1)) {
    MHWRender::MTextureDescription desc;
    texture->textureDescription(desc);
    int rowPitch = 0, slicePitch = 0;
    void* pixels = texture->rawData(rowPitch, slicePitch);
    if (pixels && desc.fHeight > 0) {
      // The last byte of the raster must be readable.
      volatile unsigned char last = static_cast<const unsigned char*>(pixels)[
          static_cast<size_t>(rowPitch) * desc.fHeight - 1];
      (void)last;
    }
    MHWRender::MTexture::freeRawData(pixels);
    manager->releaseTexture(texture);
  }
  return 0;
}
