#pragma once

#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// The CSV files the tool writes: UTF-8 with a byte-order mark, so that spreadsheets open
// the Cyrillic texts correctly on a double click, fields separated by ";" and CR LF line
// ends. A field holding ";", a double quote or a line break is put in double quotes (its
// quotes doubled), so that it stays one field.
class CsvText {
public:
    CsvText();

    void AddLine(std::span<const std::string_view> fields);
    void AddLine(std::initializer_list<std::string_view> fields) {
        AddLine(std::span(fields.begin(), fields.size()));
    }

    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Creates or replaces the file with the text whole; false when it cannot, and then an
// existing file keeps what it held.
bool SaveCsvFile(const std::filesystem::path& path, std::string_view text);
