#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cli_options.h"

// The history command of tarvik-cli: history instruments|changes|calibrations [--serial S]
// [--since YYYY-MM-DD] [--csv FILE] and history journal events|measurements|averages
// --serial S [--csv FILE]. It reads the history file only, never the instrument.

// Takes the command words when they name the history command; the error is empty when they
// were understood.
bool ParseHistoryCommand(const std::vector<std::string>& words, CliOptions& options,
                         std::string& error);
int RunHistoryCommand(const CliOptions& options, std::ostream& out, std::ostream& err);

// calibration-record --serial S [--channel N] [--since YYYY-MM-DD] [--tolerance P]
// --pdf FILE | --csv FILE: the calibration record of an instrument from the history file.
bool ParseRecordCommand(const std::vector<std::string>& words, CliOptions& options,
                        std::string& error);
// How the record's HTML becomes a PDF file (false when it could not be written); none in a
// build without the desktop's layers.
using RecordPdfWriter = std::function<bool(std::string_view html, const std::string& path)>;
int RunRecordCommand(const CliOptions& options, const RecordPdfWriter& pdf, std::ostream& out,
                     std::ostream& err);
