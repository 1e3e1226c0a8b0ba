#pragma once
// Image files of a render: blocks of float RGBA pixels (rows from the top of
// the image) written through OpenImageIO, which picks the file format from
// the file name, or through the host's image class when OpenImageIO has no
// writer for it; and one multi-layer OpenEXR file holding every active
// output. The host's image-format code (the render globals' imageFormat)
// names an extension that helps both find a writer.
//
// Every file is written under a temporary name beside it (the name with
// ".partial" added) and renamed when whole, so that no half-written file
// is left under the final name. Every failure is reported in the Script
// Editor ("Unable to save " and the path) and answered with false.
//
// Files written by OpenImageIO carry the text attribute "ImageDescription"
// ("Created with Tolvane Pelorin" and the plug-in's version). Main thread.

#include <maya/MString.h>

class MarloxAOVs;

// The extension of a host image-format code ("png" for 32, "exr" for 40 and
// 163, "iff" for codes without an entry).
MString imageFormatExtension(int formatCode);

// Writes a width x height image of four floats a pixel. A writer is found
// for the path, else for the path with the format's extension added (the
// file itself keeps its name); with none the host's image class writes it.
// When OpenImageIO cannot open the file the host's image class tries,
// except for Cineon (.cin) files.
bool writeImageFile(const MString& path, int width, int height, const float* pixels, int formatCode);

// The host's image class: 8 bits a channel, in the format of the code's
// extension (for code 50, a three-letter extension of the path takes its
// place). Works on a copy of the pixels.
bool writeImageFileFallback(const MString& path, int width, int height, const float* pixels, int formatCode);

// One file with every active output of the table, width x height (the
// table's region): the colour's channels named R, G, B, A, every other
// output's channels its name, '.' and the channel ("opacity.R",
// "depth.Z"), in id order, each a 32-bit float.
bool writeMultiLayerExr(const MString& path, int width, int height, int formatCode, const MarloxAOVs& aovs);

// The temporary name a file is written under.
MString partialImagePath(const MString& path);
