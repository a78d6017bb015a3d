#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "domain/whole_file.h"

class QWidget;

// Writes a file the person chose, whole (write does it with the options given), and tells
// them what came of it: a read-only file is replaced only after they agree, a file
// rewritten in place (its folder takes no new file) is said to be, and a file that could
// not be written is reported with its name and the reason. True when the file was written.
bool SaveWholeFile(QWidget* page, const std::function<WholeFileResult(WholeFileOptions)>& write);
bool SaveFileBytes(QWidget* page, const std::string& path, std::string_view bytes);

// Saving a page's table as a CSV file: the save dialog proposes defaultName, then the
// text made for it is written as above. True when the file was written.
bool SaveCsvAs(QWidget* page, const std::string& defaultName,
               const std::function<std::string()>& text);
