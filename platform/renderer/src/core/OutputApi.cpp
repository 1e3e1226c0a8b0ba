// Images, frame buffers, post effects, composites, output slots and
// rendering. Rendering, resolving and compositing go to the context's render
// engine (core/EngineBridge).

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <TolvanePelorin/qel.h>

#include "core/EngineBridge.h"
#include "core/ImageFile.h"
#include "core/Parameters.h"
#include "core/Registry.h"

using namespace qelsdk;

namespace {

// Limits the width, height and depth of images and the sides of frame buffers.
constexpr qel_uint kMaxSide = 16384;
// Limits the float count of one image: 2^28 values take 1 GiB. A 16384 x 16384 image with one
// component just fits; with two it is refused.
constexpr std::size_t kMaxValues = std::size_t(1) << 28;

// Expands a 16-bit half float. Exponent 0 covers zero and the subnormals, mantissa times 2^-24.
// Exponent 31 is infinity, or NaN with a nonzero mantissa. Otherwise the implicit leading bit is
// put back: 0x3C00 has exponent 15 and mantissa 0, giving 1024 * 2^-10 = 1, and 0xC000 gives
// -(1024 * 2^-9) = -2.
float halfToFloat(std::uint16_t h) {
  int sign = (h >> 15) & 1, exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
  float v;
  if (exponent == 0) v = std::ldexp(static_cast<float>(mantissa), -24);
  else if (exponent == 31) v = mantissa ? NAN : INFINITY;
  else v = std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
  return sign ? -v : v;
}

// Bytes per stored component. Zero doubles as the sign of an unsupported type, which
// qelContextCreateImage tests for.
std::size_t componentBytes(qel_uint type) {
  switch (type) {
    case QEL_COMPONENT_TYPE_UINT8: return 1;
    case QEL_COMPONENT_TYPE_FLOAT16: return 2;
    case QEL_COMPONENT_TYPE_FLOAT32: return 4;
    default: return 0;
  }
}

// Sizes are in bytes, so a 2 x 2 image with four components answers 16 floats, or 64 bytes.
qel_int answerFloats(const std::vector<float>& values, std::size_t size, void* data, std::size_t* sizeRet) {
  return answerInfo(values.data(), values.size() * sizeof(float), size, data, sizeRet);
}

Record& needFrameBuffer(Registry& reg, qel_framebuffer fb) { return reg.need(fb, Kind::FrameBuffer); }

// The most one frame buffer may take: 2 GiB, and never more than a quarter
// of the machine's memory.
std::size_t frameBufferLimit() {
  std::size_t limit = std::size_t(1) << 31;
  long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf returns -1 when it cannot tell, and then the fixed 2 GiB stays. Dividing before
  // multiplying keeps the product small. A machine with 1048576 pages of 4096 bytes (4 GiB) gets
  // 262144 * 4096, a limit of 1 GiB.
  if (pages > 0 && pageSize > 0) limit = std::min(limit, static_cast<std::size_t>(pages) / 4 * pageSize);
  return limit;
}

// Shared frame for the four composite input setters. Inputs live in the record's general maps
// under a prefixed key, so "color0" becomes "input.color0" and cannot collide with other entries.
template <class Body>
qel_int compositeInput(const char* function, qel_composite composite, const char* input_name, Body body) {
  return apiCall(function, [&](Registry& reg) {
    Record& c = reg.need(composite, Kind::Composite);
    require(input_name != nullptr && *input_name != 0);
    std::string key = std::string("input.") + input_name;
    // An input may be a link (frame buffer or composite) or a parameter (numbers or an operation),
    // kept in two different maps. Clearing the key in both before the body writes one keeps a
    // single meaning per input: setting four floats over a frame buffer drops the old link.
    c.view.links.erase(key);
    c.view.params.erase(key);
    body(reg, c, key);
    return QEL_SUCCESS;
  });
}

// Shared frame for the typed parameter setters. The expected type is looked up by effect type and
// name, and must match the setter used, so a float parameter cannot be written through
// qelPostEffectSetParameter1u.
template <class Setter>
qel_int postEffectParameter(const char* function, qel_post_effect effect, const char* name, ParamType type,
                            Setter set) {
  return apiCall(function, [&](Registry& reg) {
    Record& e = reg.need(effect, Kind::PostEffect);
    require(name != nullptr);
    require(postEffectParameterType(e.view.type, name) == type);
    set(e, name);
    return QEL_SUCCESS;
  });
}

}  // namespace

extern "C" {

// Copies the caller's pixels into tightly packed floats, whatever the source type and row padding.
// All checks and the conversion finish before the record is created, so a refused call leaves no
// half-filled image behind.
QEL_API qel_int qelContextCreateImage(qel_context context, qel_image_format format, const qel_image_desc* image_desc,
                                      const void* data, qel_image* out_image) {
  return apiCall("qelContextCreateImage", out_image, [&](Registry& reg) {
    Record& c = reg.need(context, Kind::Context);
    require(out_image != nullptr && image_desc != nullptr);
    std::size_t bytes = componentBytes(format.type);
    require(bytes != 0 && format.num_components >= 1 && format.num_components <= 4);
    const qel_image_desc& d = *image_desc;
    // A depth of 0 describes a plain 2D image and counts as one slice, so the products below do
    // not become zero.
    qel_uint depth = d.image_depth == 0 ? 1 : d.image_depth;
    require(d.image_width >= 1 && d.image_height >= 1 && d.image_width <= kMaxSide && d.image_height <= kMaxSide &&
            depth <= kMaxSide);
    std::size_t pixelBytes = bytes * format.num_components;
    std::size_t rowBytes = d.image_width * pixelBytes;
    // A pitch of 0 means tightly packed. For five pixels of three uint8 components a row is 15
    // bytes; a given pitch of 16 adds one byte of padding, and with four rows the default slice
    // pitch is then 64.
    std::size_t rowPitch = d.image_row_pitch == 0 ? rowBytes : d.image_row_pitch;
    // A pitch shorter than the row would make rows overlap. Larger ones are fine, since the copy
    // steps by the pitch.
    require(rowPitch >= rowBytes);
    std::size_t slicePitch = d.image_slice_pitch == 0 ? rowPitch * d.image_height : d.image_slice_pitch;
    require(slicePitch >= rowPitch * d.image_height);
    std::size_t values = std::size_t(d.image_width) * d.image_height * depth * format.num_components;
    // Must stay ahead of the allocation: each side may pass its own limit while the product is far
    // too large.
    require(values <= kMaxValues);
    // Zero filled, so an image created with null data is valid and has all components at 0.
    std::vector<float> pixels(values, 0.0f);
    if (data) {
      const auto* base = static_cast<const unsigned char*>(data);
      // Runs over the packed destination without gaps, while the source position is computed anew
      // for each row and so skips the padding.
      std::size_t i = 0;
      for (qel_uint z = 0; z < depth; ++z)
        for (qel_uint y = 0; y < d.image_height; ++y) {
          const unsigned char* row = base + z * slicePitch + y * rowPitch;
          for (std::size_t k = 0; k < std::size_t(d.image_width) * format.num_components; ++k, ++i) {
            const unsigned char* p = row + k * bytes;
            if (bytes == 1) {
              // Maps 0 to 255 onto 0 to 1, so 255 gives exactly 1 and 128 about 0.502. No gamma is
              // applied.
              pixels[i] = static_cast<float>(*p) / 255.0f;
            } else if (bytes == 2) {
              std::uint16_t h;
              // Copied bytewise because the caller's pitch need not keep the values aligned for a
              // direct read. The bytes are taken in the machine's own order.
              std::memcpy(&h, p, 2);
              pixels[i] = halfToFloat(h);
            } else {
              std::memcpy(&pixels[i], p, 4);
            }
          }
        }
    }
    Record& img = reg.create(Kind::Image, c.id());
    // Records the type the caller supplied, although the pixels are now floats. Queries for the
    // format report this type.
    img.view.type = format.type;
    img.view.width = d.image_width;
    img.view.height = d.image_height;
    img.view.depth = depth;
    img.view.components = format.num_components;
    img.view.pixels = std::move(pixels);
    *out_image = img.view.handle;
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelContextCreateImageFromFile(qel_context context, const char* path, qel_image* out_image) {
  return apiCall("qelContextCreateImageFromFile", out_image, [&](Registry& reg) {
    Record& c = reg.need(context, Kind::Context);
    require(out_image != nullptr && path != nullptr && *path != 0);
    // As for IES files, a listed path gives its stored status before the file is looked at.
    auto failing = reg.failingFiles.find(path);
    if (failing != reg.failingFiles.end()) return failing->second;
    LoadedImage loaded;
    qel_int status = loadImageFile(path, loaded);
    // The loader's status is passed on unchanged, and no image record exists at this point.
    if (status != QEL_SUCCESS) return status;
    Record& img = reg.create(Kind::Image, c.id());
    // Files of any supported format arrive from the loader as floats, so the type is fixed here.
    img.view.type = QEL_COMPONENT_TYPE_FLOAT32;
    // The path serves as the object's name, and a QEL_OBJECT_NAME query returns it unless the name
    // is changed later.
    img.view.name = path;
    img.view.width = loaded.width;
    img.view.height = loaded.height;
    img.view.depth = 1;
    img.view.components = loaded.components;
    img.view.pixels = std::move(loaded.pixels);
    *out_image = img.view.handle;
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelImageGetInfo(qel_image image, qel_uint info, size_t size, void* data, size_t* size_ret) {
  return apiCall("qelImageGetInfo", [&](Registry& reg) {
    Record& img = reg.need(image, Kind::Image);
    switch (info) {
      case QEL_IMAGE_FORMAT: {
        qel_image_format f{img.view.components, img.view.type};
        return answerValue(f, size, data, size_ret);
      }
      case QEL_IMAGE_DESC: {
        // Both pitches are answered as 0, meaning tightly packed, which matches the data the next
        // case returns.
        qel_image_desc d{img.view.width, img.view.height, img.view.depth, 0, 0};
        return answerValue(d, size, data, size_ret);
      }
      // Always floats, also for an image created from uint8 or half data. A caller sizing its
      // buffer should count four bytes per component instead of using the reported format.
      case QEL_IMAGE_DATA: return answerFloats(img.view.pixels, size, data, size_ret);
      case QEL_OBJECT_NAME: return answerText(img.view.name, size, data, size_ret);
      default: return QEL_ERROR_INVALID_PARAMETER;
    }
  });
}

QEL_API qel_int qelContextCreateFrameBuffer(qel_context context, qel_framebuffer_format format,
                                            const qel_framebuffer_desc* fb_desc, qel_framebuffer* out_fb) {
  return apiCall("qelContextCreateFrameBuffer", out_fb, [&](Registry& reg) {
    Record& c = reg.need(context, Kind::Context);
    require(out_fb != nullptr && fb_desc != nullptr);
    // Only float buffers are supported, but with one to four components. Use as a render output is
    // stricter and needs four, see qelContextSetAOV.
    require(format.type == QEL_COMPONENT_TYPE_FLOAT32 && format.num_components >= 1 && format.num_components <= 4);
    require(fb_desc->fb_width >= 1 && fb_desc->fb_height >= 1 && fb_desc->fb_width <= kMaxSide &&
            fb_desc->fb_height <= kMaxSide);
    // The memory is checked against the size asked for before any is taken.
    std::size_t bytes = std::size_t(fb_desc->fb_width) * fb_desc->fb_height * format.num_components * sizeof(float);
    // Sides within kMaxSide can still be too much together: 16384 x 16384 with four float
    // components is 4 GiB, over the 2 GiB cap, and is answered with the out-of-memory status.
    if (bytes > frameBufferLimit()) return QEL_ERROR_OUT_OF_SYSTEM_MEMORY;
    Record& fb = reg.create(Kind::FrameBuffer, c.id());
    fb.view.type = format.type;
    fb.view.width = fb_desc->fb_width;
    fb.view.height = fb_desc->fb_height;
    fb.view.depth = 1;
    fb.view.components = format.num_components;
    fb.view.pixels.assign(std::size_t(fb.view.width) * fb.view.height * fb.view.components, 0.0f);
    *out_fb = fb.view.handle;
    return QEL_SUCCESS;
  });
}

// Has no successful outcome, but the order of the errors is kept: bad arguments first, then a zero
// texture or a context created without the GL interop flag, and only a request that passes both
// gets QEL_ERROR_UNIMPLEMENTED.
QEL_API qel_int qelContextCreateFramebufferFromGLTexture2D(qel_context context, qel_uint target, qel_int miplevel,
                                                           qel_uint texture, qel_framebuffer* out_fb) {
  return apiCall("qelContextCreateFramebufferFromGLTexture2D", out_fb, [&](Registry& reg) {
    Record& c = reg.need(context, Kind::Context);
    require(out_fb != nullptr && target == 0x0DE1 && miplevel >= 0);
    if (texture == 0 || !(c.creationFlags & QEL_CREATION_FLAGS_ENABLE_GL_INTEROP)) return QEL_ERROR_INVALID_GL_TEXTURE;
    return QEL_ERROR_UNIMPLEMENTED;  // no GL in the stand-in
  });
}

QEL_API qel_int qelFrameBufferClear(qel_framebuffer fb) {
  return apiCall("qelFrameBufferClear", [&](Registry& reg) {
    Record& f = needFrameBuffer(reg, fb);
    std::fill(f.view.pixels.begin(), f.view.pixels.end(), 0.0f);
    // The count must go back together with the pixels; otherwise it would describe samples the
    // buffer no longer holds.
    f.accumulated = 0;
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelFrameBufferGetInfo(qel_framebuffer fb, qel_uint info, size_t size, void* data, size_t* size_ret) {
  return apiCall("qelFrameBufferGetInfo", [&](Registry& reg) {
    Record& f = needFrameBuffer(reg, fb);
    switch (info) {
      case QEL_FRAMEBUFFER_FORMAT: {
        qel_framebuffer_format fmt{f.view.components, f.view.type};
        return answerValue(fmt, size, data, size_ret);
      }
      case QEL_FRAMEBUFFER_DESC: {
        qel_framebuffer_desc d{f.view.width, f.view.height};
        return answerValue(d, size, data, size_ret);
      }
      case QEL_FRAMEBUFFER_DATA: return answerFloats(f.view.pixels, size, data, size_ret);
      case QEL_OBJECT_NAME: return answerText(f.view.name, size, data, size_ret);
      default: return QEL_ERROR_INVALID_PARAMETER;
    }
  });
}

QEL_API qel_int qelContextResolveFrameBuffer(qel_context context, qel_framebuffer src_fb, qel_framebuffer dst_fb,
                                             qel_bool no_display_gamma) {
  return apiCall("qelContextResolveFrameBuffer", [&](Registry& reg) {
    Record& c = reg.need(context, Kind::Context);
    Record& src = needFrameBuffer(reg, src_fb);
    Record& dst = needFrameBuffer(reg, dst_fb);
    reg.sameContext(c, src);
    reg.sameContext(c, dst);
    // Source and destination must be two different buffers of equal size and component count, so
    // the resolve has a destination pixel for each source pixel.
    require(src_fb != dst_fb && src.view.width == dst.view.width && src.view.height == dst.view.height &&
            src.view.components == dst.view.components);
    // The comparison with QEL_FALSE turns any nonzero value into true.
    return resolveFrameBuffer(reg, c, src, dst, no_display_gamma != QEL_FALSE);
  });
}

QEL_API qel_int qelContextSetAOV(qel_context context, qel_uint aov, qel_framebuffer fb) {
  return apiCall("qelContextSetAOV", [&](Registry& reg) {
    Record& c = reg.need(context, Kind::Context);
    require(aov < QEL_AOV_MAX);
    // Each output has its own link, named by its number: output 0 is "aov.0", the name
    // qelContextRenderTile looks up to learn the image size.
    std::string link = "aov." + std::to_string(aov);
    Record* f = reg.optional(fb, Kind::FrameBuffer);
    // A null frame buffer unbinds the output and succeeds, also when nothing was bound.
    if (!f) {
      c.view.links.erase(link);
      return QEL_SUCCESS;
    }
    reg.sameContext(c, *f);
    require(f->view.components == 4);  // outputs hold three channels and a weight
    c.view.links[link] = fb;
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelContextRender(qel_context context) {
  return apiCall("qelContextRender", [&](Registry& reg) {
    Record& c = reg.need(context, Kind::Context);
    // The null region asks for the whole frame; qelContextRenderTile passes a pointer to its tile
    // instead.
    qel_int status = renderContext(reg, c, nullptr);
    // Counts completed full renders only. Tiles have their own counter, and failed renders change
    // neither.
    if (status == QEL_SUCCESS) ++c.passes;
    return status;
  });
}

QEL_API qel_int qelContextRenderTile(qel_context context, qel_uint xmin, qel_uint xmax, qel_uint ymin,
                                     qel_uint ymax) {
  return apiCall("qelContextRenderTile", [&](Registry& reg) {
    Record& c = reg.need(context, Kind::Context);
    require(xmin <= xmax && ymin <= ymax);
    // Inclusive bounds; a bound one past the last pixel is taken as the last.
    kelvane_region region{xmin, xmax, ymin, ymax};
    // The size is known only while output 0 is bound. Without it the bounds go to the engine as
    // given.
    if (Record* color = reg.find(linkOf(c, "aov.0"))) {
      require(xmax <= color->view.width && ymax <= color->view.height);
      // For a buffer 640 pixels wide, xmax 640 becomes 639 and 641 has already been refused.
      region.xmax = std::min(xmax, color->view.width - 1);
      region.ymax = std::min(ymax, color->view.height - 1);
      // Needed again after clamping: xmin and xmax both 640 pass the first check, but become 640
      // to 639, an empty tile, and are refused here.
      require(region.xmin <= region.xmax && region.ymin <= region.ymax);
    }
    qel_int status = renderContext(reg, c, &region);
    if (status == QEL_SUCCESS) ++c.tiles;
    return status;
  });
}

QEL_API qel_int qelContextCreatePostEffect(qel_context context, qel_uint type, qel_post_effect* out_effect) {
  return apiCall("qelContextCreatePostEffect", out_effect, [&](Registry& reg) {
    Record& c = reg.need(context, Kind::Context);
    // The type is unsigned, so a single upper bound is tested; gamma correction has to remain the
    // highest effect number.
    require(out_effect != nullptr && type <= QEL_POST_EFFECT_GAMMA_CORRECTION);
    Record& e = reg.create(Kind::PostEffect, c.id());
    e.view.type = type;
    *out_effect = e.view.handle;
    return QEL_SUCCESS;
  });
}

// Creating an effect does not apply it to anything. It takes part once it is in the context's
// "postEffects" list, and detaching removes it from the list without destroying the effect.
QEL_API qel_int qelContextAttachPostEffect(qel_context context, qel_post_effect effect) {
  return apiCall("qelContextAttachPostEffect", [&](Registry& reg) {
    Record& c = reg.need(context, Kind::Context);
    Record& e = reg.need(effect, Kind::PostEffect);
    reg.sameContext(c, e);
    addToList(c, "postEffects", effect);
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelContextDetachPostEffect(qel_context context, qel_post_effect effect) {
  return apiCall("qelContextDetachPostEffect", [&](Registry& reg) {
    Record& c = reg.need(context, Kind::Context);
    Record& e = reg.need(effect, Kind::PostEffect);
    reg.sameContext(c, e);
    removeFromList(c, "postEffects", effect);
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelPostEffectSetParameter1u(qel_post_effect effect, const char* name, qel_uint x) {
  return postEffectParameter("qelPostEffectSetParameter1u", effect, name, ParamType::Uint,
                             [x](Record& r, const char* n) { setUint(r, n, x); });
}

QEL_API qel_int qelPostEffectSetParameter1f(qel_post_effect effect, const char* name, qel_float x) {
  return postEffectParameter("qelPostEffectSetParameter1f", effect, name, ParamType::Float,
                             [x](Record& r, const char* n) { setFloats(r, n, {x}); });
}

QEL_API qel_int qelContextCreateComposite(qel_context context, qel_uint type, qel_composite* out_composite) {
  return apiCall("qelContextCreateComposite", out_composite, [&](Registry& reg) {
    Record& c = reg.need(context, Kind::Context);
    // Relies on the composite types being numbered consecutively from arithmetic to constant.
    require(out_composite != nullptr && type >= QEL_COMPOSITE_ARITHMETIC && type <= QEL_COMPOSITE_CONSTANT);
    Record& comp = reg.create(Kind::Composite, c.id());
    comp.view.type = type;
    *out_composite = comp.view.handle;
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelCompositeSetInputFb(qel_composite composite, const char* input_name, qel_framebuffer input_fb) {
  return compositeInput("qelCompositeSetInputFb", composite, input_name,
                        [&](Registry& reg, Record& c, const std::string& key) {
                          Record& f = needFrameBuffer(reg, input_fb);
                          reg.sameContext(c, f);
                          c.view.links[key] = input_fb;
                        });
}

QEL_API qel_int qelCompositeSetInputC(qel_composite composite, const char* input_name, qel_composite input_composite) {
  return compositeInput("qelCompositeSetInputC", composite, input_name,
                        [&](Registry& reg, Record& c, const std::string& key) {
                          Record& in = reg.need(input_composite, Kind::Composite);
                          // A composite cannot be its own input, since computing it would need its
                          // own result first.
                          require(input_composite != composite);
                          reg.sameContext(c, in);
                          c.view.links[key] = input_composite;
                        });
}

QEL_API qel_int qelCompositeSetInput4f(qel_composite composite, const char* input_name, qel_float x, qel_float y,
                                       qel_float z, qel_float w) {
  return compositeInput("qelCompositeSetInput4f", composite, input_name,
                        [&](Registry&, Record& c, const std::string& key) { setFloats(c, key, {x, y, z, w}); });
}

// The operation is stored as a plain uint under the input's key, without a range check at this
// point.
QEL_API qel_int qelCompositeSetInputOp(qel_composite composite, const char* input_name, qel_uint op) {
  return compositeInput("qelCompositeSetInputOp", composite, input_name,
                        [&](Registry&, Record& c, const std::string& key) { setUint(c, key, op); });
}

// Evaluates the composite into the given frame buffer, which must belong to the same context.
// Inputs are only recorded by the setters above; the work happens in this call, and the engine's
// status is returned as it is.
QEL_API qel_int qelCompositeCompute(qel_composite composite, qel_framebuffer fb) {
  return apiCall("qelCompositeCompute", [&](Registry& reg) {
    Record& c = reg.need(composite, Kind::Composite);
    Record& f = needFrameBuffer(reg, fb);
    reg.sameContext(c, f);
    return computeComposite(reg, c, f);
  });
}

}  // extern "C"
