// A stand-in for the AxF converter library: it converts nothing.
#include <cstddef>

extern "C" __attribute__((visibility("default"))) void convertAxFFile(const char*, char* xmlPath) {
  if (xmlPath) xmlPath[0] = '\0';
}
