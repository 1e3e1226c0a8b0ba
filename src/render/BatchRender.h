#pragma once
// The batch render (marlox -batch): every renderable camera over the frame
// range of the render globals, each frame rendered to its completion
// criterion (an unlimited one counts as the settings' passes, so a batch
// always ends) and written as the image files of the active outputs into
// the workspace's images folder. Everything runs inside the command, on
// the main thread: no render queue, no Render View, no progress window,
// no render stamp.
//
// Progress goes out as one line per percentage step: shown in the Script
// Editor and sent, as a MEL print statement, to the command port on
// 127.0.0.1 that the render settings name ("commandPort"; 0 sends
// nothing), where a host listening runs it.
//
// Refused before anything renders: a resolution of 0 or beyond the largest
// image, and a frame step below 1 for a range of several frames. Frames
// whose file exists are skipped when the render globals say so. In an
// interactive session Esc ends the batch after the frame being rendered,
// whose files are still written.

#include <maya/MArgDatabase.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

// Success when every camera and frame was handled and every file written.
MStatus marloxBatchRender(const MArgDatabase& args);

// Shows and sends one progress line:
// "// Percentage of rendering done: P (frame F, layer L //".
void printRenderProgress(int percent, int frame, const MString& layer);

// The Python statement that sends a MEL print of the line to the command
// port through SendCommand (MarloxCmd::defineProgressSender).
MString progressSenderStatement(const MString& line);
