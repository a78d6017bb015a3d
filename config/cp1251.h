#pragma once

#include <string>
#include <string_view>

// Profile files are Windows-1251 text; inside the system every text is UTF-8. A byte or
// character the other side has no code for becomes '?', as Windows INI writers do.
std::string Cp1251ToUtf8(std::string_view bytes);
std::string Utf8ToCp1251(std::string_view text);
