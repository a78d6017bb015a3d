#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Splitting of sensor answers into their value fields.

// Splits text at commas into exactly fields.size() trimmed fields. Each of the first k - 1
// fields must end at the first comma of what is left, and that comma must not be its first
// character (",1.5,2" and "1,,2" are damaged); the last field is the remaining text. On
// failure every field is emptied and the result is false.
bool SplitFields(std::string_view text, std::span<std::string> fields);

// Splits text at every comma into trimmed items. An empty remainder ends the list; a
// remainder without a comma after its first character becomes the last item.
std::vector<std::string> SplitList(std::string_view text);

// The up to three ";"-separated fields of a heater-log line. A ";" counts only after the
// first character; without one the whole text is the first field. Anything after a third
// ";" is dropped. True when a ";" was found or the first field is not empty.
bool SplitSemicolons(std::string_view text, std::span<std::string, 3> fields);

// When answer begins with prefix exactly (case-sensitive; an empty prefix matches any
// answer), sets rest to the trimmed remainder and returns true; else leaves rest alone.
bool RestAfterPrefix(std::string_view answer, std::string_view prefix, std::string& rest);
