#pragma once

#include <QString>
#include <string_view>

#include "device/engine.h"
#include "pages/page_states.h"
#include "platform/prompts.h"
#include "platform/utf8_text.h"
#include "resources/string_ids.h"

class QWidget;
class Settings;

// What the device and sensor parameters pages do alike: which engine states let them start
// a request or touch their options, the outcome of a write, and the profile files.
namespace parameter_page {

// The options and profile buttons wait while either page writes.
bool OptionsAllowed(EngineState state);

// A copy of a data block of the engine, taken under its data lock.
template <class Block>
Block Copied(Engine& engine, const Block& block) {
    TCsLock lock(engine.dataLock);
    return block;
}

void ShowText(QWidget* page, std::string_view text, StringId caption, PromptIcon icon);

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
