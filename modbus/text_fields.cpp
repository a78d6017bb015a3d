/*
 * Cuts the text of sensor answers into trimmed pieces. The splitters move a string_view over what
 * is left of the text and hand each piece to TrimBlanks; they differ in how they treat a separator
 * at the very start and in whether the number of fields is fixed. No piece is converted to a
 * number here.
 */
#include "modbus/text_fields.h"

#include <cstddef>

#include "text/plain_text.h"

namespace {

constexpr char kComma = ',';
constexpr char kSemicolon = ';';

// The position of the separator that ends the next field, or npos when there is none
// after the field's first character.
size_t FieldEnd(std::string_view text, char separator) {
    // The search starts at 1, so "4,5" gives 1 while ",5" has no separator and stays one piece.
    return text.empty() ? std::string_view::npos : text.find(separator, 1);
}

}  // namespace

bool SplitFields(std::string_view text, std::span<std::string> fields) {
    std::string_view left = text;
    // Written as i + 1 < size() because size() - 1 would wrap to a huge bound for an empty span.
    for (size_t i = 0; i + 1 < fields.size(); ++i) {
        // The field's comma must exist and must not be its first character.
        const size_t comma = left.find(kComma);
        if (comma == std::string_view::npos || comma == 0) {
            for (std::string& field : fields) {
                field.clear();
            }
            return false;
        }
        fields[i] = TrimBlanks(left.substr(0, comma));
        left.remove_prefix(comma + 1);
    }
    if (!fields.empty()) {
        fields.back() = TrimBlanks(left);
    }
    return true;
}

std::vector<std::string> SplitList(std::string_view text) {
    std::vector<std::string> items;
    std::string_view left = text;
    // "1,2," gives "1" and "2"; "1,,2" gives "1" and ",2", since the second comma then stands
    // first.
    while (!left.empty()) {
        const size_t comma = FieldEnd(left, kComma);
        if (comma == std::string_view::npos) {
            items.emplace_back(TrimBlanks(left));
            break;
        }
        items.emplace_back(TrimBlanks(left.substr(0, comma)));
        left.remove_prefix(comma + 1);
    }
    return items;
}

bool SplitSemicolons(std::string_view text, std::span<std::string, 3> fields) {
    for (std::string& field : fields) {
        field.clear();
    }
    const size_t first = FieldEnd(text, kSemicolon);
    if (first == std::string_view::npos) {
        fields[0] = TrimBlanks(text);
        return !fields[0].empty();
    }
    std::string_view left = text;
    size_t end = first;
    // Later cuts accept a ";" at position 0 too: "a;;c" gives "a", "" and "c".
    for (size_t i = 0; i < fields.size(); ++i) {
        fields[i] = TrimBlanks(left.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        left.remove_prefix(end + 1);
        end = left.find(kSemicolon);
    }
    return true;
}

bool RestAfterPrefix(std::string_view answer, std::string_view prefix, std::string& rest) {
    if (!answer.starts_with(prefix)) {
        return false;
    }
    rest = TrimBlanks(answer.substr(prefix.size()));
    return true;
}
