#pragma once
// IES fixture files written by the tests into a temporary folder.

#include <filesystem>
#include <string>

namespace iestest {

// A folder of its own for this test process, emptied on first use.
std::filesystem::path scratchFolder();
// Writes text (bytes as given) to a file of that name in the scratch folder.
std::filesystem::path writeFile(const std::string& name, const std::string& text);
// The committed fixture of that name under tests/ies/data.
std::filesystem::path dataFile(const std::string& name);
std::wstring wide(const std::filesystem::path& path);

// A complete LM-63 file: the keyword lines, TILT=NONE, and the numeric block
// made of the given lines (the counts and factors line first).
std::string iesFile(const std::string& numbers, const std::string& firstLine = "IESNA:LM-63-2002");

}  // namespace iestest
