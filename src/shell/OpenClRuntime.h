#pragma once
// The OpenCL runtime that the renderer needs: the system's ICD loader,
// "libOpenCL.so.1" (Debian's ocl-icd-libopencl1).
//
// QEL_OPENCL_LIBRARY, when set to a plain file name, is probed instead; it
// lets tests see the plug-in without a runtime. A value holding a '/' is
// ignored: the name is always found by the system's own search rules, so
// the variable cannot point the probe at a file that the library path
// would not already reach.

#include <string>

inline constexpr const char* kOpenClLibrary = "libOpenCL.so.1";

// The library name probed.
std::string openClLibraryName();

// Loads the runtime and frees it again at once; false when it cannot be
// loaded.
bool isOpenClRuntimeAvailable();
