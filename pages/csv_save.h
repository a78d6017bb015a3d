#pragma once

#include <functional>
#include <string>

class QWidget;

// Saving a page's table as a CSV file: the save dialog proposes defaultName, then the
// text made for it is written. A file that cannot be written is reported in a message box
// and not taken as saved. True when the file was written.
bool SaveCsvAs(QWidget* page, const std::string& defaultName,
               const std::function<std::string()>& text);
