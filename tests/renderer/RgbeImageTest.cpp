// Radiance RGBE image files read by the renderer stand-in: flat and
// run-length encoded scanlines, and damaged files.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "SdkTestSupport.h"

namespace {

// Writes the header, the resolution line and the scanline bytes as given.
std::string writeHdr(const std::string& name, int width, int height, const std::vector<unsigned char>& body,
                     const std::string& format = "32-bit_rle_rgbe") {
  const std::string path = ::testing::TempDir() + "/" + name;
  std::ofstream f(path, std::ios::binary);
  f << "#?RADIANCE\n# made by a test\nFORMAT=" << format << "\nEXPOSURE=1.0\n\n-Y " << height << " +X " << width
    << "\n";
  f.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
  return path;
}

std::vector<float> pixelsOf(void* image) {
  qeltest::Object view;
  EXPECT_TRUE(qeltest::object(image, &view));
  return view.pixels;
}

}  // namespace

TEST_F(SdkTest, RgbeFilesFlatAndRunLengthEncoded) {
  // Two rows of two flat pixels: (m + 0.5) * 2^(e - 136).
  const std::string flat = writeHdr("sdk_flat.hdr", 2, 2,
                                    {128, 64, 0, 129,   0, 0, 0, 0,  // 1.0 0.5 0.0039 ; black
                                     255, 255, 255, 136, 1, 2, 3, 128});
  qel_image image = nullptr;
  ASSERT_EQ(qelContextCreateImageFromFile(ctx, flat.c_str(), &image), QEL_SUCCESS);
  std::vector<float> px = pixelsOf(image);
  ASSERT_EQ(px.size(), 12u);
  EXPECT_FLOAT_EQ(px[0], 128.5f / 128.0f);
  EXPECT_FLOAT_EQ(px[1], 64.5f / 128.0f);
  EXPECT_FLOAT_EQ(px[3], 0.0f);  // exponent 0: black
  EXPECT_FLOAT_EQ(px[6], 255.5f);
  EXPECT_FLOAT_EQ(px[9], 1.5f / 256.0f);

  // One encoded row of eight pixels: a run of red 100, literal greens, a run of blue, one exponent.
  std::vector<unsigned char> rle = {2, 2, 0, 8};
  rle.insert(rle.end(), {128 + 8, 100});                      // red: a run of eight
  rle.insert(rle.end(), {8, 0, 10, 20, 30, 40, 50, 60, 70});  // green: eight literals
  rle.insert(rle.end(), {128 + 3, 5, 5, 1, 2, 3, 4, 5});      // blue: a run of three, five literals
  rle.insert(rle.end(), {128 + 8, 129});                      // exponent 129: scale 1/128
  const std::string encoded = writeHdr("sdk_rle.hdr", 8, 1, rle);
  ASSERT_EQ(qelContextCreateImageFromFile(ctx, encoded.c_str(), &image), QEL_SUCCESS);
  px = pixelsOf(image);
  ASSERT_EQ(px.size(), 24u);
  for (int x = 0; x < 8; ++x) {
    EXPECT_FLOAT_EQ(px[x * 3 + 0], 100.5f / 128.0f) << x;
    EXPECT_FLOAT_EQ(px[x * 3 + 1], (x * 10 + 0.5f) / 128.0f) << x;
  }
  EXPECT_FLOAT_EQ(px[2 * 3 + 2], 5.5f / 128.0f);
  EXPECT_FLOAT_EQ(px[7 * 3 + 2], 5.5f / 128.0f);
  EXPECT_FLOAT_EQ(px[3 * 3 + 2], 1.5f / 128.0f);

  // Damaged: a run past the row's end, a missing pixel, another orientation, another format.
  std::vector<unsigned char> overrun = {2, 2, 0, 8, 128 + 9, 1};
  const std::string damaged[] = {
      writeHdr("sdk_overrun.hdr", 8, 1, overrun),
      writeHdr("sdk_short.hdr", 2, 2, {1, 2, 3, 4}),
      writeHdr("sdk_format.hdr", 1, 1, {1, 2, 3, 4}, "32-bit_rle_xyze"),
  };
  for (const std::string& path : damaged) {
    qel_image none = nullptr;
    EXPECT_EQ(qelContextCreateImageFromFile(ctx, path.c_str(), &none), QEL_ERROR_INVALID_IMAGE) << path;
    EXPECT_EQ(none, nullptr);
    std::remove(path.c_str());
  }
  const std::string flipped = ::testing::TempDir() + "/sdk_flipped.hdr";
  { std::ofstream(flipped, std::ios::binary) << "#?RADIANCE\n\n+Y 1 +X 1\n" << std::string(4, '\x80'); }
  qel_image none = nullptr;
  EXPECT_EQ(qelContextCreateImageFromFile(ctx, flipped.c_str(), &none), QEL_ERROR_INVALID_IMAGE);
  std::remove(flipped.c_str());
  std::remove(flat.c_str());
  std::remove(encoded.c_str());
}
