/*
 * Saves float pixels as image files, through OpenImageIO where it has a writer and otherwise, for
 * single images, through Maya's MImage. The writers check the size, write to a neighbouring
 * ".partial" file and rename it only when it is complete, so an unfinished image does not stand
 * under the final name. Failures remove the partial file, show an error with the path and return
 * false. The multi-layer writer packs several outputs into one file as named channels and has no
 * fallback.
 */
#include "render/ImageFileOutput.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <maya/MGlobal.h>
#include <maya/MImage.h>

#include <OpenImageIO/imageio.h>

#include "render/MarloxAOVs.h"
#include "shell/PluginVersion.h"

namespace fs = std::filesystem;

namespace {

std::string description() { return std::string("Created with ") + marlox::kProductName + " " + marlox::kPluginVersion; }

void reportFailure(const MString& path, const std::string& why) {
  MString message = MString("Unable to save ") + path;
  if (!why.empty()) message += MString(": ") + why.c_str();
  MGlobal::displayError(message);
}

// The writer for the path, else for the path with the format's extension.
std::unique_ptr<OIIO::ImageOutput> createWriter(const MString& path, int formatCode) {
  // The library picks a writer by extension. For "shot.0001" it may know none for "0001", so the
  // second try asks with "shot.0001.exr" when the format's extension is exr. The longer name only
  // selects the writer; the image is still saved under the path given.
  std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path.str(), "");
  if (!out) out = OIIO::ImageOutput::create((path + "." + imageFormatExtension(formatCode)).str(), "");
  // A failed search leaves its message with the library.
  if (!out) OIIO::geterror();
  return out;
}

// Moves the whole temporary file to its name; false (the temporary file
// removed) when it cannot.
bool commit(const MString& partial, const MString& path) {
  std::error_code ec;
  // The error_code overload reports failure without throwing. Renaming replaces an older file of
  // the same name.
  fs::rename(partial.str(), path.str(), ec);
  if (!ec) return true;
  fs::remove(partial.str(), ec);
  return false;
}

void discard(const MString& partial) {
  std::error_code ec;
  // Removing a file that is not there is no error, so this may follow a commit that has already
  // removed it.
  fs::remove(partial.str(), ec);
}

// The text after the path's last '.', lower-cased ("" when none).
std::string lowerExtension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return std::string();
  std::string ext = path.substr(dot + 1);
  // The cast matters for bytes above 127, which may be negative as char and are then outside what
  // tolower accepts.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Writes the pixels through a writer open on the partial file, closes it and
// moves the file into place. Any failure is reported and leaves no file.
bool writeWhole(std::unique_ptr<OIIO::ImageOutput> out, const float* pixels, OIIO::stride_t pixelStride,
                const MString& partial, const MString& path) {
  const bool written = out->write_image(OIIO::TypeDesc::FLOAT, pixels, pixelStride);
  // Closed even after a failed write, and its result counts too, because a format may write its
  // last data only on closing.
  const bool closed = out->close();
  if (!written || !closed) {
    // The message belongs to the writer, so it is fetched before reset destroys it. The reset in
    // turn comes before the deletion, since some systems refuse to delete a file that is still
    // open.
    const std::string why = out->geterror();
    out.reset();
    discard(partial);
    reportFailure(path, why);
    return false;
  }
  // Lets go of the file before the rename, for the same reason.
  out.reset();
  if (!commit(partial, path)) {
    reportFailure(path, "the file cannot be moved into place");
    return false;
  }
  return true;
}

}  // namespace

// Keeping the temporary file in the target's own folder keeps the rename on one volume, where no
// data needs copying.
MString partialImagePath(const MString& path) { return path + ".partial"; }

// Codes can share an extension, as 3 and 4 both give "tif", and a code not listed, such as 7,
// gives "iff".
MString imageFormatExtension(int formatCode) {
  switch (formatCode) {
    case 0: return "gif";
    case 1: return "si";
    case 2: return "rla";
    case 3:
    case 4: return "tif";
    case 5:
    case 13: return "sgi";
    case 6: return "als";
    case 8: return "jpg";
    case 9: return "eps";
    case 11: return "cin";
    case 12: return "yuv";
    case 19: return "tga";
    case 20: return "bmp";
    case 21: return "sgimv";
    case 22:
    case 24:
    case 33:
    case 34: return "mov";
    case 23: return "avi";
    case 31: return "psd";
    case 32: return "png";
    case 35: return "dds";
    case 40:
    case 163: return "exr";
    case 50: return "imf";
    case 51: return "custom";
    case 60: return "swf";
    case 61: return "ai";
    case 62: return "svg";
    case 63: return "swft";
    default: return "iff";
  }
}

bool writeImageFile(const MString& path, int width, int height, const float* pixels, int formatCode) {
  if (!pixels || width <= 0 || height <= 0) {
    reportFailure(path, "the image is empty");
    return false;
  }
  std::unique_ptr<OIIO::ImageOutput> out = createWriter(path, formatCode);
  if (!out) return writeImageFileFallback(path, width, height, pixels, formatCode);
  // Formats without an alpha channel get the colour alone.
  const int channels = out->supports("alpha") ? 4 : 3;
  OIIO::ImageSpec spec(width, height, channels, OIIO::TypeDesc::FLOAT);
  spec.attribute("ImageDescription", description());
  if (channels == 4) spec.alpha_channel = 3;
  const MString partial = partialImagePath(path);
  // The writer was already chosen from the real path, so the ".partial" ending does not affect the
  // format.
  if (!out->open(partial.str(), spec)) {
    const std::string why = out->geterror();
    out.reset();
    discard(partial);
    // A file the library cannot open gets a second chance with the host's class, except for names
    // ending in "cin", in either case of letters, which fail here.
    if (lowerExtension(path.str()) != "cin") return writeImageFileFallback(path, width, height, pixels, formatCode);
    reportFailure(path, why);
    return false;
  }
  // The caller's pixels are four floats, 16 bytes, apart whatever the file holds; with three
  // channels this stride makes the writer step over each alpha.
  return writeWhole(std::move(out), pixels, 4 * sizeof(float), partial, path);
}

bool writeImageFileFallback(const MString& path, int width, int height, const float* pixels, int formatCode) {
  // Checked again because this function can also be called directly.
  if (!pixels || width <= 0 || height <= 0) {
    reportFailure(path, "the image is empty");
    return false;
  }
  const MString partial = partialImagePath(path);
  bool written = false;
  try {
    // The host's image class takes its bytes blue first: red and blue trade
    // places, on a copy, never in the caller's pixels.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    std::vector<float> copy(pixels, pixels + count);
    // A pixel (0.1, 0.2, 0.3, 1) becomes (0.3, 0.2, 0.1, 1); green and alpha stay where they are.
    for (std::size_t i = 0; i < count; i += 4) std::swap(copy[i], copy[i + 2]);
    MImage image;
    written = image.create(static_cast<unsigned int>(width), static_cast<unsigned int>(height), 4, MImage::kFloat);
    if (written) {
      image.setRGBA(true);
      // Each step runs only if the one before it succeeded. The flip turns over the row order in
      // which the same pixels are given to OpenImageIO.
      written = image.setFloatPixels(copy.data(), static_cast<unsigned int>(width), static_cast<unsigned int>(height)) &&
                image.convertPixelFormat(MImage::kByte, 1.0, 0.0) && image.verticalFlip();
    }
    MString extension = imageFormatExtension(formatCode);
    if (formatCode == 50) {
      // The path's own three-letter extension, when it has one.
      const std::string p = path.str();
      // For this code "shot.png" is written as "png", while "shot.jpeg" keeps "imf" because its
      // extension has four letters. The search from position 1 ignores a leading dot, so ".png"
      // alone also keeps "imf".
      const std::size_t dot = p.rfind('.');
      if (p.find('.', 1) != std::string::npos && dot != std::string::npos && p.size() - dot - 1 == 3)
        extension = p.substr(dot + 1).c_str();
    }
    // The format is passed explicitly because the temporary name ends in ".partial" and cannot
    // supply it.
    written = written && image.writeToFile(partial, extension);
  } catch (const std::exception&) {
    // Running out of memory for the copy lands here and is reported like any failed save.
    written = false;
  }
  // The rename is attempted only after a complete write; otherwise an unfinished file could
  // replace a good one.
  if (!written || !commit(partial, path)) {
    discard(partial);
    reportFailure(path, std::string());
    return false;
  }
  return true;
}

bool writeMultiLayerExr(const MString& path, int width, int height, int formatCode, const MarloxAOVs& aovs) {
  if (width <= 0 || height <= 0) {
    reportFailure(path, "the image is empty");
    return false;
  }
  std::unique_ptr<OIIO::ImageOutput> out = createWriter(path, formatCode);
  if (!out) {
    reportFailure(path, "no writer for multi-layer files is known for its name");
    return false;
  }
  // The active, allocated outputs of the region's size, in id order.
  const std::size_t pixelCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<const MarloxAOV*> layers;
  OIIO::ImageSpec spec(width, height, 0, OIIO::TypeDesc::FLOAT);
  // The spec starts with no channels and an empty name list; the loop must grow both together, one
  // name per channel.
  spec.channelnames.clear();
  for (std::size_t i = 0; i < aovs.count(); ++i) {
    const MarloxAOV& aov = aovs.aov(i);
    // An output of another size is left out, since the copy below would otherwise read past the
    // end of its pixels.
    if (!aov.active || aov.pixels.pixelCount() != pixelCount) continue;
    layers.push_back(&aov);
    for (int c = 0; c < aov.channelCount(); ++c) {
      const std::string channel = aov.channels[c];
      // Colour channels keep bare names, which image viewers take as the main picture; an output
      // called N with a channel X is stored as N.X, the usual form of an EXR layer.
      spec.channelnames.push_back(aov.id == MarloxAOVs::kColor ? channel : std::string(aov.name.str()) + "." + channel);
      // The count before the increment is this channel's index: 3 when only R, G and B come before
      // it.
      if (aov.id == MarloxAOVs::kColor && channel == "A") spec.alpha_channel = spec.nchannels;
      ++spec.nchannels;
    }
  }
  spec.attribute("ImageDescription", description());
  if (spec.nchannels == 0) {
    reportFailure(path, "no output holds pixels of the image's size");
    return false;
  }
  // Interleaved: each pixel's channels of every output in turn.
  std::vector<float> interleaved;
  // Seven channels at 1920 x 1080 make 14,515,200 floats; reserving them once avoids repeated
  // regrowth and copying.
  interleaved.reserve(pixelCount * static_cast<std::size_t>(spec.nchannels));
  for (std::size_t p = 0; p < pixelCount; ++p)
    for (const MarloxAOV* aov : layers) {
      // Stored pixels are four floats apart even for outputs with fewer channels: for three
      // channels, pixel 2 copies floats 8, 9 and 10 and skips 11. The order of layers here must
      // match the order of the channel names.
      const float* pixel = aov->pixels.pixels() + p * 4;
      interleaved.insert(interleaved.end(), pixel, pixel + aov->channelCount());
    }
  const MString partial = partialImagePath(path);
  if (!out->open(partial.str(), spec)) {
    const std::string why = out->geterror();
    out.reset();
    discard(partial);
    reportFailure(path, why);
    return false;
  }
  // The data is packed without gaps, so the library can work out the strides from the channel
  // count.
  return writeWhole(std::move(out), interleaved.data(), OIIO::AutoStride, partial, path);
}
