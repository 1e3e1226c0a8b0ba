#pragma once
// The exception of the renderer wrapper: a renderer status code and a
// message. Thrown by value by the status checks; readers take the code and
// the message from its fields.

#include <exception>

#include <maya/MString.h>

class MarloxException : public std::exception {
 public:
  MarloxException(int statusCode, const MString& text);

  // The message, for readers that only know std::exception.
  const char* what() const noexcept override;

  int code;
  MString message;
};
