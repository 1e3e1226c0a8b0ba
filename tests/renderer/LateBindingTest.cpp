// The late-binding stubs: this program links only the stubs and opens the
// core library itself, as the shell does.

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>

#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qelx.h>

#include "wrapper/RendererImports.h"

namespace {

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

void* openCore() { return dlopen(QEL_MODULE_BIN_DIR "/libTolvanePelorin64.so", RTLD_NOW | RTLD_LOCAL); }

}  // namespace

TEST(LateBinding, UnboundStubsAnswerInternalErrorAndNameTheFunctionOnce) {
  mxo::setRendererCoreLibrary(nullptr);
  ::testing::internal::CaptureStderr();
  qel_scene scene = reinterpret_cast<qel_scene>(0x10);
  EXPECT_EQ(qelContextCreateScene(nullptr, &scene), QEL_ERROR_INTERNAL_ERROR);
  EXPECT_EQ(qelContextCreateScene(nullptr, &scene), QEL_ERROR_INTERNAL_ERROR);
  qelx_context support = nullptr;
  EXPECT_EQ(qelxCreateContext(nullptr, 0, &support), QEL_ERROR_INTERNAL_ERROR);
  EXPECT_EQ(qelRegisterPlugin("libKelvane64.so"), -1);  // its own "unbound" answer: no id
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(occurrences(err, "qelContextCreateScene"), 1u) << err;
  EXPECT_EQ(occurrences(err, "qelxCreateContext"), 1u) << err;
  EXPECT_EQ(occurrences(err, "\n"), 3u) << err;
}

TEST(LateBinding, BoundStubsReachTheLibrariesAndCanBeRebound) {
  void* core = openCore();
  ASSERT_NE(core, nullptr) << dlerror();
  mxo::setRendererCoreLibrary(core);

  qel_int engine = qelRegisterPlugin("libKelvane64.so");
  ASSERT_GE(engine, 0);
  qel_context ctx = nullptr;
  ASSERT_EQ(qelCreateContext(QEL_API_VERSION, &engine, 1, QEL_CREATION_FLAGS_ENABLE_CPU, nullptr, nullptr, &ctx),
            QEL_SUCCESS);
  qel_material_system ms = nullptr;
  ASSERT_EQ(qelContextCreateMaterialSystem(ctx, 0, &ms), QEL_SUCCESS);
  // The support library is found beside the core library on first use.
  qelx_context support = nullptr;
  ASSERT_EQ(qelxCreateContext(ms, 0, &support), QEL_SUCCESS);
  EXPECT_EQ(qelxCreateMaterial(support, 99, nullptr), QEL_ERROR_INVALID_PARAMETER);  // the library's own answer

  // Unbound: every entry point is forgotten.
  mxo::setRendererCoreLibrary(nullptr);
  ::testing::internal::CaptureStderr();
  qel_scene scene = nullptr;
  EXPECT_EQ(qelContextCreateScene(ctx, &scene), QEL_ERROR_INTERNAL_ERROR);
  EXPECT_EQ(qelxDeleteContext(support), QEL_ERROR_INTERNAL_ERROR);
  ::testing::internal::GetCapturedStderr();

  // Bound again: the same library, so the same objects.
  mxo::setRendererCoreLibrary(core);
  EXPECT_EQ(qelContextCreateScene(ctx, &scene), QEL_SUCCESS);
  EXPECT_NE(scene, nullptr);
  EXPECT_EQ(qelxDeleteContext(support), QEL_SUCCESS);
  EXPECT_EQ(qelObjectDelete(ctx), QEL_SUCCESS);
  EXPECT_EQ(qelObjectDelete(ctx), QEL_ERROR_INVALID_OBJECT);

  mxo::setRendererCoreLibrary(nullptr);
  dlclose(core);
}
