#pragma once
// The renderer image handle: from pixels in memory, from one colour, or from
// a file. Failures leave the image empty; they are reported, except an
// unsupported file format, which leaves it empty silently.

#include <memory>

#include <maya/MString.h>

#include <TolvanePelorin/qel.h>

#include "wrapper/Object.h"

namespace mxo {

struct ImageData : ObjectData {
  const char* getTypeName() const override { return "Image"; }
  std::shared_ptr<ObjectData> freshRecord() const override { return std::make_shared<ImageData>(); }
};

class Image : public Object {
 public:
  using Data = ImageData;
  explicit Image(std::shared_ptr<ImageData> record = nullptr);
  Image(const Context& context, const qel_image_format& format, const qel_image_desc& desc, const void* pixels);
  // A 1 x 1 image of three 32-bit floats.
  Image(const Context& context, float red, float green, float blue);
  Image(const Context& context, const MString& path);

  ImageData* data() const { return static_cast<ImageData*>(d_.get()); }
};

}  // namespace mxo
