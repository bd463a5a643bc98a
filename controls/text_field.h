// Cutting fields out of the program's own text lines, and reading upper-case
// hexadecimal numbers.
#pragma once

#include <string>

// What GetField answers for a field the text does not have.
inline const char* const FIELD_END = "-+-";

// Field n (1-based; n <= 1 gives the first) of the trimmed text split at
// separator, or "-+-" when the text has fewer than n fields.
std::string GetField(const std::string& text, const std::string& separator, int n);

// The value of upper-case hexadecimal digits; anything else counts as its
// decimal digit value or 0. 32-bit arithmetic that wraps.
int HexValue(const std::string& text);
