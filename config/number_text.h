#pragma once

#include <string>
#include <string_view>

// Numbers as INI files hold them, independent of the C locale the desktop sets.

// Leading blanks, an optional sign and decimal digits; whatever follows is ignored. No digits
// read as 0; values beyond 32 bits are clamped.
int ParseIntText(std::string_view text);

// A decimal number with an optional point and exponent at the start of the text; anything
// else reads as 0. Values beyond the float range are clamped to the largest float.
float ParseFloatText(std::string_view text);

// "%f": six decimals, a point as separator.
std::string FormatFloatText(float value);
