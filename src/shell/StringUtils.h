#pragma once
// Small text utilities: host strings from counted characters, character
// replacement, splitting and strict integer parsing of wide text, and MEL
// string literals.

#include <string>
#include <vector>

#include <maya/MString.h>

// An MString of exactly length characters (the text need not end in a zero).
MString makeMString(const char* characters, int length);

// The text with every character that belongs to the set replaced. An empty
// set or text changes nothing.
std::string replaceChars(const std::string& text, const std::string& set, char replacement);

// The pieces between the separators, empty pieces included; text without the
// separator is one piece (an empty text gives one empty piece).
std::vector<std::wstring> splitString(const std::wstring& text, wchar_t separator);

// The whole text as a decimal 32-bit integer. Throws the plain character
// pointer "invalid_string" when characters are left over after the number
// and "overflow" when the value does not fit. An empty text gives 0.
int parseInteger(const std::wstring& text);

// The text as a MEL string literal: in double quotes, with backslashes,
// quotes and line breaks escaped, so that it reaches a command as one value
// whatever it holds.
std::string melStringLiteral(const std::string& text);
MString melStringLiteral(const MString& text);

// The text as a Python string literal in double quotes: backslashes, quotes
// and every control character escaped, so that no text can end the literal
// or the line it stands on. Other characters pass as they are (UTF-8).
std::string pythonStringLiteral(const std::string& text);

// UTF-8 text as wide text; empty when it is not valid UTF-8.
std::wstring toWide(const std::string& text);
// Wide text as UTF-8.
std::string fromWide(const std::wstring& text);
