// The AxF converter and OpenCL runtime probes, and the AxF marker command.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <maya/MArgList.h>
#include <maya/MSyntax.h>

#include "interchange/MarloxAxfDLLExists.h"
#include "shell/OpenClRuntime.h"
#include "ScopedEnv.h"

namespace {

TEST(AxfConverter, AvailableExactlyWhileTheLibraryCanBeLoaded) {
  EXPECT_FALSE(isAxfConverterAvailable());
  // Once loaded, the library is found by its name like any library.
  void* fake = dlopen(ENTRY_FAKE_AXF, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(fake, nullptr) << dlerror();
  EXPECT_TRUE(isAxfConverterAvailable());
  EXPECT_TRUE(isAxfConverterAvailable());  // the probe frees what it loaded
  dlclose(fake);
  EXPECT_FALSE(isAxfConverterAvailable());
}

TEST(AxfConverter, TheMarkerCommandDoesNothingAndTakesTheSceneFlag) {
  MarloxAxfDLLExists* command = static_cast<MarloxAxfDLLExists*>(MarloxAxfDLLExists::creator());
  EXPECT_TRUE(command->doIt(MArgList()));
  delete command;
  MSyntax syntax = MarloxAxfDLLExists::newSyntax();
  const MSyntax::Flag* scene = syntax.findFlag("-scene");
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->shortName, "sc");
  EXPECT_TRUE(scene->args.empty());
  EXPECT_EQ(syntax.flags().size(), 1u);
}

TEST(OpenClRuntime, TheLibraryNameAndItsTestSetting) {
  struct Case {
    const char* value;
    const char* name;
  };
  const Case cases[] = {
      {nullptr, "libOpenCL.so.1"},
      {"", "libOpenCL.so.1"},
      {"libNoSuchOpenCL.so.1", "libNoSuchOpenCL.so.1"},
      // A path is never probed: only names the library search finds anyway.
      {"/tmp/libOpenCL.so.1", "libOpenCL.so.1"},
      {"../lib/libOpenCL.so", "libOpenCL.so.1"},
  };
  for (const Case& c : cases) {
    ScopedEnv env("QEL_OPENCL_LIBRARY", c.value);
    EXPECT_EQ(openClLibraryName(), c.name) << (c.value ? c.value : "(unset)");
  }
}

TEST(OpenClRuntime, ProbeFindsTheSystemLoaderAndMissesAMissingOne) {
  {
    ScopedEnv env("QEL_OPENCL_LIBRARY", nullptr);
    EXPECT_TRUE(isOpenClRuntimeAvailable()) << "tools/setup installs ocl-icd-libopencl1";
  }
  ScopedEnv env("QEL_OPENCL_LIBRARY", "libNoSuchOpenCL.so.1");
  EXPECT_FALSE(isOpenClRuntimeAvailable());
}

}  // namespace
