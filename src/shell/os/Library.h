#pragma once
// Shared libraries: loading, symbol lookup and release, with the system's
// error text, and the path of the library (or program) holding an address.

#include <string>

namespace os {

// Opaque handle of a loaded library; null when loading failed.
using LibraryHandle = void*;

// Loads a library by path, or by name through the system's search rules
// when the text holds no '/'. Symbols are bound at once and kept local to
// the library. On failure returns null and puts the system's text into
// *error.
LibraryHandle loadLibrary(const std::string& pathOrName, std::string* error = nullptr);

// The address of a symbol of a loaded library; null with *error when it is
// missing or the handle is null.
void* librarySymbol(LibraryHandle library, const char* name, std::string* error = nullptr);

// Releases one reference to a loaded library. A null handle does nothing
// and succeeds.
bool freeLibrary(LibraryHandle library, std::string* error = nullptr);

// Keeps the shared library that holds the address loaded until the process
// ends, whoever releases it: for runtimes whose threads or start-up data
// cannot outlive their code. False when the address is in no library that
// is loaded, or the system refuses.
bool pinLibraryOf(const void* address, std::string* error = nullptr);

// The absolute path of the shared library or program whose code or data
// holds the address; with no address, the library that holds this layer.
// Empty when the system cannot tell.
std::string modulePath(const void* address = nullptr);

}  // namespace os
