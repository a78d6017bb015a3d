/*
 * Carries a save from the file dialog to the message about its outcome. SaveCsvAs obtains the path
 * and the text, SaveFileBytes wraps them into a write operation, and SaveWholeFile runs it and
 * talks to the person. The write is passed as a callback so that it can be run again with other
 * options.
 */
#include "pages/csv_save.h"

#include <filesystem>

#include "domain/whole_file.h"
#include "pages/page_contract.h"
#include "platform/prompts.h"
#include "resources/string_table.h"

namespace {

constexpr const char* kCsvExtension = "csv";
constexpr const char* kCsvFilter = "Comma Separated Files (*.csv);;All Files (*.*)";

}  // namespace

bool SaveWholeFile(QWidget* page, const std::function<WholeFileResult(WholeFileOptions)>& write) {
    WholeFileResult result = write({});
    // After a "no" the outcome stays ReadOnly, which matches neither message below, so the
    // person's own decision is not reported back as an error.
    if (result.outcome == WholeFileOutcome::ReadOnly &&
        ShowMessage(page, ReadOnlyQuestion(result), StringText(StringId::kCaptionWarning),
                    PromptIcon::Question, PromptButtons::YesNo) == IDYES) {
        result = write({.replaceReadOnly = true});
    }
    if (result.outcome == WholeFileOutcome::WrittenInPlace) {
        page_contract::ShowText(page, WholeFileMessage(result), StringId::kCaptionWarning,
                                PromptIcon::Warning);
    } else if (result.outcome == WholeFileOutcome::Failed) {
        page_contract::ShowText(page, WholeFileMessage(result), StringId::kCaptionError,
                                PromptIcon::Error);
    }
    return result.Written();
}

bool SaveFileBytes(QWidget* page, const std::string& path, std::string_view bytes) {
    return SaveWholeFile(page, [&](WholeFileOptions options) {
        return WriteWholeFile(std::filesystem::path(path), bytes, options);
    });
}

bool SaveCsvAs(QWidget* page, const std::string& defaultName,
               const std::function<std::string()>& text) {
    const FileRequest request{.save = true,
                              .caption = {},
                              .defaultName = defaultName,
                              .extension = kCsvExtension,
                              .filter = kCsvFilter,
                              .overwritePrompt = true};
    const auto path = CurrentPrompts().File(page, request);
    if (!path) {
        return false;
    }
    // The text is made only once a path is chosen, so a cancelled dialog costs nothing. The
    // temporary string lives until the call returns, which keeps the string_view valid for a
    // second write too.
    return SaveFileBytes(page, *path, text());
}
