#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "resources/string_table.h"
#include "text/plain_text.h"

// The tool's texts are UTF-8 below the desktop layer; this is the one way they become Qt text.
inline QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A numbered text of the string table as Qt text.
inline QString Utf8(StringId id) {
    return Utf8(StringText(id));
}

// What a person typed into a field, as UTF-8 without the blanks around it: every typed entry
// is trimmed by this one rule, the rule of the typed numbers.
inline std::string TypedText(const QString& typed) {
    const std::string text = typed.toStdString();
    return std::string(TrimBlanks(text));
}
