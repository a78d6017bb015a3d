/*
 * Reports the result of a finished write and loads or saves the shared profile record as a file.
 * The results are judged on a copy of the engine's write status, so message, icon and return value
 * all come from one state. A profile file is read in full and checked before the settings are
 * touched, so a cancelled, unreadable or faulty load leaves the record as it was.
 */
#include "pages/parameters/parameter_page.h"

#include <QWidget>

#include "commissioning/profile_file.h"
#include "config/settings.h"
#include "device/write_outcome.h"
#include "pages/csv_save.h"
#include "resources/string_table.h"

namespace parameter_page {
namespace {

using page_contract::Copied;
using page_contract::ShowText;

constexpr const char* kProfileName = "profile.ini";
constexpr const char* kProfileExtension = "ini";
constexpr const char* kProfileFilter = "*.ini (*.ini)";

// One request serves both directions: with save true the user is also asked before an existing
// file is replaced, with false that question is left out.
FileRequest ProfileFileRequest(bool save) {
    FileRequest request;
    request.save = save;
    request.defaultName = kProfileName;
    request.extension = kProfileExtension;
    request.filter = kProfileFilter;
    request.overwritePrompt = save;
    return request;
}

}  // namespace

bool ReportWriteOutcome(QWidget* page, Engine& engine) {
    const WriteOutcome outcome = OutcomeOf(Copied(engine, &EngineData::writeStatus));
    const bool success = outcome.Success();
    ShowText(page, WriteOutcomeText(outcome), StringId::kCaptionWrite,
             success ? PromptIcon::Information : PromptIcon::Error);
    page->setFocus();
    return success;
}

// The item number indexes the status table directly, so it must lie within the table.
bool ItemWritten(Engine& engine, size_t item) {
    return Copied(engine, &EngineData::writeStatus)[item] == WriteStatus::Written;
}

bool LoadProfileFile(QWidget* page, Settings& settings) {
    const auto path = CurrentPrompts().File(page, ProfileFileRequest(false));
    if (!path) {
        return false;
    }
    const commissioning::ProfileFile file = commissioning::ReadProfileFile(*path);
    if (!file.read) {
        ShowText(page, StringText(StringId::kProfileUnreadable), StringId::kCaptionError,
                 PromptIcon::Error);
        return false;
    }
    // A file with a fault loads nothing: every fault is named, so that it can be mended.
    if (!file.faults.empty()) {
        std::string text(StringText(StringId::kProfileRefused));
        for (const commissioning::ProfileFault& fault : file.faults) {
            text += '\n';
            text.append(commissioning::FaultText(fault));
        }
        ShowText(page, text, StringId::kCaptionError, PromptIcon::Error);
        return false;
    }
    // Assigned in place, because the sensor page's grid holds a reference to this record and edits
    // it directly. SaveProfile takes no record, so the assignment has to come first.
    settings.profile = file.record;
    settings.SaveProfile();
    return true;
}

void SaveProfileFile(QWidget* page, const Settings& settings) {
    const auto path = CurrentPrompts().File(page, ProfileFileRequest(true));
    if (path) {
        SaveWholeFile(page, [&](WholeFileOptions options) {
            return SaveProfile(std::filesystem::path(*path), settings.profile, options);
        });
    }
}

}  // namespace parameter_page
