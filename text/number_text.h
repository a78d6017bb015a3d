#pragma once

#include <optional>
#include <string>
#include <string_view>

// Numbers in protocol, file and profile texts. The desktop toolkit takes the C locale from
// the environment (a Russian desktop writes "100,0"), so none of these goes through it: the
// decimal separator is always a point.

// Leading blanks, an optional sign and decimal digits; whatever follows is ignored. No digits
// read as 0; values beyond 32 bits are clamped.
int ParseIntText(std::string_view text);

// A decimal number with an optional point and exponent at the start of the text, after
// optional blanks and sign; whatever follows is ignored and anything else reads as 0. Values
// beyond the float range are clamped to the largest float.
float ParseFloatText(std::string_view text);
double ParseDoubleText(std::string_view text);

// The whole text as one finite decimal number (optional sign, point and exponent, no blanks);
// nothing when anything else is there.
std::optional<double> WholeDecimalText(std::string_view text);

// The number with exactly the given count of decimals, as "%.*f" gives it in the C locale.
std::string FormatFixed(double value, int decimals);

// "%f": six decimals.
std::string FormatFloatText(float value);

// At most the given count of significant digits, as "%.*g" gives it in the C locale.
std::string FormatSignificant(double value, int digits);
