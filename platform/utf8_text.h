#pragma once

#include <QString>
#include <string_view>

// The tool's texts are UTF-8 below the desktop layer; this is the one way they become Qt text.
inline QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
