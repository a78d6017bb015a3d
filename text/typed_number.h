#pragma once

#include <optional>
#include <string>
#include <string_view>

// What a person types where a number goes. Russian desktops write "12,5", others "12.5":
// both mean the same. The rule: blanks around the text are ignored, then an optional sign,
// decimal digits and at most one decimal separator ("." or ","), nothing else. A whole-number
// field refuses a separator rather than dropping it, so "15.6" never becomes 156.
enum class NumberKind { kWhole, kFraction };

// The number as it goes on the wire, into profiles and into files: the digits as typed, a
// point for the separator, "-" kept and "+" dropped, a lone leading separator given its
// zero (",5" is "0.5") and a trailing one dropped ("5," is "5"). Nothing when the text is
// no number of its kind.
std::optional<std::string> TypedNumberText(std::string_view text, NumberKind kind);

// The same text's value.
std::optional<double> TypedNumber(std::string_view text, NumberKind kind);

// Whether the text could still become a number of its kind as the person goes on typing:
// what an input box lets through key by key. An empty text, a lone sign and a lone separator
// qualify; a second separator, a letter or a separator in a whole-number field do not.
bool IsTypedNumberPrefix(std::string_view text, NumberKind kind);
