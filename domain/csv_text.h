#pragma once

#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "domain/whole_file.h"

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

// Creates or replaces the file with the text whole (see WriteWholeFile); a file that
// cannot be written keeps what it held.
WholeFileResult SaveCsvFile(const std::filesystem::path& path, std::string_view text);
