#pragma once
// Path and file utilities. Paths may use either separator: a backslash
// (paths written on other systems, scene data) or the native forward slash.
// Where a path holds both, the backslash decides (see each function).

#include <string>

#include <maya/MString.h>

// The folder part of a path: the text before its last backslash, or before
// its last forward slash when it holds no backslash, with that separator when
// keepSeparator is set. Trailing separators are dropped one by one first, so
// "C:/a/b/" gives "C:/a". Empty when the path holds no separator.
MString getFolderPath(const MString& path, bool keepSeparator);

// The name of the folder that holds the path's last element, with the
// separator that follows it when keepSeparator is set:
// "C:\data\textures\wood.png" gives "textures" ("textures\" with the flag).
// Empty when the path holds no separator.
MString getFolderName(const MString& path, bool keepSeparator);

// The text up to and including the last backslash, else up to and including
// the last forward slash; empty when it holds neither.
std::string getFolderPathWithSeparator(const std::string& path);

// Copies a file byte for byte. True when the whole source was written to the
// destination, an empty source included. A source that cannot be read fails
// without touching the destination; a copy that fails part way leaves the
// destination as it was (the bytes go to a temporary file beside it that
// replaces it only when complete).
bool copyFile(const char* source, const char* destination);
