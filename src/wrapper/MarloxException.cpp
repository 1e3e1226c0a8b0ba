/*
 * The pointer from what() is into message's buffer, so it dies with the exception.
 */
#include "wrapper/MarloxException.h"

MarloxException::MarloxException(int statusCode, const MString& text) : code(statusCode), message(text) {}

const char* MarloxException::what() const noexcept { return message.asChar(); }
