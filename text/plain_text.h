#pragma once

#include <string>
#include <string_view>

// The text without leading and trailing blanks: space, tab, CR, LF, vertical tab and form
// feed.
std::string_view TrimBlanks(std::string_view text);

// Whether two texts are equal when ASCII letter case is ignored.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// The text with &, <, >, " and ' written as HTML character references, for a page or a
// document laid out from HTML.
std::string HtmlEscaped(std::string_view text);
