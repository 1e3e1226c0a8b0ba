#pragma once
// Renderer tracing switched on from the environment: MX_TRACE_OUTPUT names
// the folder the renderer writes its traces into.

// When MX_TRACE_OUTPUT is set: creates the folder (one level; an existing
// one is fine) and, on the renderer's global settings, sets "tracing" to 0,
// "tracingfolder" to the folder and, only when that succeeded, "tracing" to
// 1. A folder that cannot be made leaves tracing off, silently. Returns
// true when tracing was switched on.
bool setupRendererTracing();
