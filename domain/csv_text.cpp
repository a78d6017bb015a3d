/*
 * Builds CSV text in memory, starting with the byte-order mark and growing by one finished line
 * per AddLine. SaveCsvFile writes the text it is given unchanged, so the mark must already be in
 * it.
 */
#include "domain/csv_text.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
constexpr char kSeparator = ';';
constexpr char kQuote = '"';
constexpr std::string_view kNeedQuotes = ";\"\r\n";

// Quotes only where needed: ab stays ab, while a"b becomes "a""b".
void AppendField(std::string& text, std::string_view field) {
    if (field.find_first_of(kNeedQuotes) == std::string_view::npos) {
        text += field;
        return;
    }
    text += kQuote;
    for (const char c : field) {
        if (c == kQuote) {
            text += kQuote;
        }
        text += c;
    }
    text += kQuote;
}

}  // namespace

CsvText::CsvText() : text_(kByteOrderMark) {}

// An empty list adds a blank line.
void CsvText::AddLine(std::span<const std::string_view> fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            text_ += kSeparator;
        }
        AppendField(text_, fields[i]);
    }
    text_ += kLineEnd;
}

WholeFileResult SaveCsvFile(const std::filesystem::path& path, std::string_view text) {
    return WriteWholeFile(path, text);
}
