/*
 * Trims, compares and escapes text byte by byte, without asking the locale; UTF-8 letters beyond
 * ASCII pass through unchanged.
 */
#include "text/plain_text.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";

// Letters beyond ASCII are compared as they are: no locale decides.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    // Empty or all blank: there is no last character to look for either.
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(kBlanks);
    // The result is a view into the caller's text and must not outlive it. For " ab " first is 1
    // and last is 2, which gives a length of 2.
    return text.substr(first, last - first + 1);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

std::string HtmlEscaped(std::string_view text) {
    std::string escaped;
    // One pass over the source, so the "&" of a reference just written is not escaped again.
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}
