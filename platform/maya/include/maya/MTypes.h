#pragma once
// Basic types and the export marker of the host library.

#include <cstddef>

#define OPENMAYA_EXPORT __attribute__((visibility("default")))

#ifndef NULL
#define NULL nullptr
#endif

typedef unsigned int uint;
typedef std::size_t MUintPtrSz;
typedef long long MInt64;
typedef unsigned long long MUint64;

// Callback ids: 0 is never a valid id.
typedef MUintPtrSz MCallbackId;

#define MAYA_API_VERSION 201700

typedef float float2[2];
typedef float float3[3];
typedef double double2[2];
typedef double double3[3];
typedef int int2[2];
typedef int int3[3];
typedef short short2[2];
typedef short short3[3];

// Creators of plug-in objects (nodes, commands, renderers, translators).
typedef void* (*MCreatorFunction)();
