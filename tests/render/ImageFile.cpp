/*
 * Reads a whole image into floats through OpenImageIO; size and channel names are filled in before
 * the pixels, so only ok tells whether the pixels arrived.
 */
#include "ImageFile.h"

#include <memory>

#include <OpenImageIO/imageio.h>

ImageFile readImageFile(const std::filesystem::path& path) {
  ImageFile image;
  std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(path.string());
  if (!in) {
    // Fetching the message also clears it, so no error stays pending in OpenImageIO.
    OIIO::geterror();
    return image;
  }
  const OIIO::ImageSpec& spec = in->spec();
  image.width = spec.width;
  image.height = spec.height;
  image.channels = spec.channelnames;
  image.description = spec.get_string_attribute("ImageDescription");
  image.pixels.resize(static_cast<std::size_t>(spec.width) * spec.height * spec.nchannels);
  image.ok = in->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::FLOAT, image.pixels.data());
  in->close();
  return image;
}
