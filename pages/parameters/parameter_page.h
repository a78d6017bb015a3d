#pragma once

#include <cstddef>

#include "pages/page_contract.h"

class QWidget;
class Settings;

// What the device and sensor parameters pages do alike: the outcome of a write, and the
// profile files.
namespace parameter_page {

// Shows how the write that just ended went and gives the page the focus; true when every
// item attempted was written.
bool ReportWriteOutcome(QWidget* page, Engine& engine);
// Whether the write that just ended wrote this status item.
bool ItemWritten(Engine& engine, size_t item);

// Asks for a profile file and loads the whole profile record from it into the settings and
// the per-user store; false when cancelled or unreadable (said so, nothing changed).
bool LoadProfileFile(QWidget* page, Settings& settings);
// Asks for a file name and writes the whole profile record of the settings to it.
void SaveProfileFile(QWidget* page, const Settings& settings);

}  // namespace parameter_page
