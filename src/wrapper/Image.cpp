/*
 * Creates images and attaches the SDK handle only for a zero status, so a non-critical failure
 * still yields an Image, without a handle. A critical code makes checkStatus throw, and then the
 * constructor itself fails.
 */
#include "wrapper/Image.h"

#include "wrapper/Context.h"
#include "wrapper/MarloxError.h"

namespace mxo {

Image::Image(std::shared_ptr<ImageData> record)
    : Object(record ? std::shared_ptr<ObjectData>(std::move(record)) : std::make_shared<ImageData>()) {}

Image::Image(const Context& context, const qel_image_format& format, const qel_image_desc& desc, const void* pixels)
    : Object(context, std::make_shared<ImageData>()) {
  void* h = nullptr;
  if (checkStatus(qelContextCreateImage(context.getHandle(), format, &desc, pixels, &h), "Unable to create image"))
    d_->attach(h, true);
}

namespace {

const qel_image_format kRgbFloat{3, QEL_COMPONENT_TYPE_FLOAT32};
// One pixel of three 4-byte floats takes 3 x 4 = 12 bytes, which is the size of the row and of the
// whole image.
const qel_image_desc kOnePixel{1, 1, 1, 12, 12};

}  // namespace

Image::Image(const Context& context, float red, float green, float blue) : Object(context, std::make_shared<ImageData>()) {
  const float rgb[3] = {red, green, blue};
  void* h = nullptr;
  if (checkStatus(qelContextCreateImage(context.getHandle(), kRgbFloat, &kOnePixel, rgb, &h), "Unable to create image"))
    d_->attach(h, true);
}

Image::Image(const Context& context, const MString& path) : Object(context, std::make_shared<ImageData>()) {
  void* h = nullptr;
  int status = qelContextCreateImageFromFile(context.getHandle(), path.asUTF8(), &h);
  // Has to come before checkStatus, which would report or throw for this code as for any nonzero
  // one.
  if (status == QEL_ERROR_UNSUPPORTED_IMAGE_FORMAT) return;
  if (checkStatus(status, MString("Unable to load: ") + path)) d_->attach(h, true);
}

}  // namespace mxo
