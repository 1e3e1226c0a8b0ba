// Images from memory, frame buffers, output slots, post effects, composites
// and the rendering calls.

#include <cstring>
#include <vector>

#include "SdkTestSupport.h"

// Covers the data going into and out of a render: images built from memory, frame buffers bound to
// output slots, the resolve step, post effects and composites. Images and buffers are checked by
// reading their contents back, attachments through snapshots of the context. Rendering accumulates
// into the bound buffer, and the resolve then turns that into final pixels in a second buffer of
// the same size. Most tests pair the accepted calls with ones that break a single rule.
TEST_F(SdkTest, ImagesFromMemoryHonourFormatAndPitch) {
  // Two rows of one RGB pixel, each row padded to 4 bytes.
  const unsigned char bytes[8] = {255, 0, 51, 9, 0, 255, 0, 9};
  qel_image_format format{3, QEL_COMPONENT_TYPE_UINT8};
  // One pixel wide, two rows high, with 4 bytes from one row to the next. A row uses 3 bytes, so
  // its fourth byte, the 9, is padding.
  qel_image_desc desc{1, 2, 0, 4, 0};
  qel_image image = nullptr;
  ASSERT_EQ(qelContextCreateImage(ctx, format, &desc, bytes, &image), QEL_SUCCESS);
  qeltest::Object view;
  ASSERT_TRUE(qeltest::object(image, &view));
  // Neither 9 appears in the pixels, so the second row was read from byte 4 and not from byte 3.
  // The 51 becomes 51 / 255 = 0.2.
  EXPECT_EQ(view.pixels, (std::vector<float>{1.0f, 0.0f, 0.2f, 0.0f, 1.0f, 0.0f}));

  float rgb[3] = {0.25f, 0.5f, 0.75f};
  // Three floats of 4 bytes make a row of 12 bytes, so there is no padding here.
  qel_image_desc one{1, 1, 1, 12, 12};
  ASSERT_EQ(qelContextCreateImage(ctx, qel_image_format{3, QEL_COMPONENT_TYPE_FLOAT32}, &one, rgb, &image),
            QEL_SUCCESS);
  float back[3] = {0, 0, 0};
  ASSERT_EQ(qelImageGetInfo(image, QEL_IMAGE_DATA, sizeof(back), back, nullptr), QEL_SUCCESS);
  // Float data comes back bit for bit, with no conversion on the way in or out.
  EXPECT_EQ(std::memcmp(back, rgb, sizeof(rgb)), 0);

  qel_image bad = nullptr;
  // Two RGB pixels need 6 bytes a row, and a pitch of 3 would make the rows overlap.
  qel_image_desc shortPitch{2, 1, 1, 3, 0};
  EXPECT_EQ(qelContextCreateImage(ctx, format, &shortPitch, bytes, &bad), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(qelContextCreateImage(ctx, qel_image_format{5, QEL_COMPONENT_TYPE_UINT8}, &one, bytes, &bad),
            QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(qelContextCreateImage(ctx, qel_image_format{3, 7}, &one, bytes, &bad), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(qelContextCreateImage(ctx, format, nullptr, bytes, &bad), QEL_ERROR_INVALID_PARAMETER);
}

TEST_F(SdkTest, FrameBuffersOutputsAndRendering) {
  qel_framebuffer_format format{4, QEL_COMPONENT_TYPE_FLOAT32};
  qel_framebuffer_desc desc{4, 2};
  qel_framebuffer aov = nullptr, resolved = nullptr, small = nullptr;
  ASSERT_EQ(qelContextCreateFrameBuffer(ctx, format, &desc, &aov), QEL_SUCCESS);
  ASSERT_EQ(qelContextCreateFrameBuffer(ctx, format, &desc, &resolved), QEL_SUCCESS);
  qel_framebuffer_desc tiny{1, 1};
  ASSERT_EQ(qelContextCreateFrameBuffer(ctx, format, &tiny, &small), QEL_SUCCESS);
  ASSERT_EQ(qelFrameBufferClear(aov), QEL_SUCCESS);
  ASSERT_EQ(qelContextSetAOV(ctx, QEL_AOV_COLOR, aov), QEL_SUCCESS);
  // The maximum is the bound of the slot numbers and not a slot itself.
  EXPECT_EQ(qelContextSetAOV(ctx, QEL_AOV_MAX, aov), QEL_ERROR_INVALID_PARAMETER);

  ASSERT_EQ(qelContextRender(ctx), QEL_SUCCESS);
  ASSERT_EQ(qelContextRenderTile(ctx, 0, 4, 0, 2), QEL_SUCCESS);
  // The buffer is 4 pixels wide, so a tile reaching to 5 is refused, not clipped.
  EXPECT_EQ(qelContextRenderTile(ctx, 0, 5, 0, 2), QEL_ERROR_INVALID_PARAMETER);
  qel_render_statistics stats{};
  ASSERT_EQ(qelContextGetInfo(ctx, QEL_CONTEXT_RENDER_STATISTICS, 32, &stats, nullptr), QEL_SUCCESS);
  // Full renders and tiles are counted apart, and the refused tile appears in neither count.
  EXPECT_EQ(stats.passes, 1u);
  EXPECT_EQ(stats.tiles, 1u);

  ASSERT_EQ(qelContextResolveFrameBuffer(ctx, aov, resolved, QEL_FALSE), QEL_SUCCESS);
  // Resolving does not scale: a 4 x 2 source can't go into a 1 x 1 target.
  EXPECT_EQ(qelContextResolveFrameBuffer(ctx, aov, small, QEL_FALSE), QEL_ERROR_INVALID_PARAMETER);
  std::size_t size = 0;
  ASSERT_EQ(qelFrameBufferGetInfo(resolved, QEL_FRAMEBUFFER_DATA, 0, nullptr, &size), QEL_SUCCESS);
  // Four floats make 16 bytes a pixel, so 4 x 2 pixels take 128 bytes.
  EXPECT_EQ(size, 4u * 2u * 16u);
  // 128 bytes are 32 floats. Filling them with 1 means the black colour below must come from the
  // query.
  std::vector<float> pixels(size / 4, 1.0f);
  ASSERT_EQ(qelFrameBufferGetInfo(resolved, QEL_FRAMEBUFFER_DATA, size, pixels.data(), nullptr), QEL_SUCCESS);
  // No scene: the passes are black, and the resolve divides by their weight.
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    EXPECT_EQ(pixels[i], 0.0f);
    // The fourth component holds the accumulated weight. Divided by itself it gives 1, however
    // many passes were added.
    EXPECT_EQ(pixels[i + 3], 1.0f);
  }

  EXPECT_EQ(qelContextCreateFramebufferFromGLTexture2D(ctx, 0x0DE1, 0, 5, &small), QEL_ERROR_INVALID_GL_TEXTURE);
  qel_framebuffer_desc empty{0, 2};
  EXPECT_EQ(qelContextCreateFrameBuffer(ctx, format, &empty, &small), QEL_ERROR_INVALID_PARAMETER);
}

TEST_F(SdkTest, PostEffectsAndComposites) {
  qel_post_effect effect = nullptr;
  ASSERT_EQ(qelContextCreatePostEffect(ctx, QEL_POST_EFFECT_NORMALIZATION, &effect), QEL_SUCCESS);
  ASSERT_EQ(qelContextAttachPostEffect(ctx, effect), QEL_SUCCESS);
  // Attaching the same effect again succeeds without adding a second entry.
  ASSERT_EQ(qelContextAttachPostEffect(ctx, effect), QEL_SUCCESS);
  qeltest::Object view;
  ASSERT_TRUE(qeltest::object(ctx, &view));
  EXPECT_EQ(view.lists["postEffects"].size(), 1u);
  ASSERT_EQ(qelContextDetachPostEffect(ctx, effect), QEL_SUCCESS);
  // The earlier snapshot does not follow the context, so it has to be taken again after the
  // detach.
  ASSERT_TRUE(qeltest::object(ctx, &view));
  EXPECT_TRUE(view.lists["postEffects"].empty());

  qel_composite comp = nullptr, input = nullptr;
  ASSERT_EQ(qelContextCreateComposite(ctx, QEL_COMPOSITE_ARITHMETIC, &comp), QEL_SUCCESS);
  ASSERT_EQ(qelContextCreateComposite(ctx, QEL_COMPOSITE_CONSTANT, &input), QEL_SUCCESS);
  EXPECT_EQ(qelCompositeSetInputC(comp, "color0", input), QEL_SUCCESS);
  EXPECT_EQ(qelCompositeSetInput4f(input, "constant.input", 1, 1, 1, 1), QEL_SUCCESS);
  EXPECT_EQ(qelCompositeSetInputOp(comp, "arithmetic.op", 2), QEL_SUCCESS);
  // A composite can't be its own input, since computing it would never end.
  EXPECT_EQ(qelCompositeSetInputC(comp, "color1", comp), QEL_ERROR_INVALID_PARAMETER);
  qel_framebuffer fb = nullptr;
  qel_framebuffer_desc desc{2, 2};
  ASSERT_EQ(qelContextCreateFrameBuffer(ctx, qel_framebuffer_format{4, QEL_COMPONENT_TYPE_FLOAT32}, &desc, &fb),
            QEL_SUCCESS);
  // The input name is accepted with its type prefix as well as without it, as for color0 above.
  // This fills the operand that the refused call left unset, so the composite has both before it
  // is computed.
  EXPECT_EQ(qelCompositeSetInputC(comp, "arithmetic.color1", input), QEL_SUCCESS);
  EXPECT_EQ(qelCompositeCompute(comp, fb), QEL_SUCCESS);
}
