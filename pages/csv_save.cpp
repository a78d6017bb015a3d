#include "pages/csv_save.h"

#include <filesystem>

#include "domain/csv_text.h"
#include "pages/page_contract.h"
#include "platform/prompts.h"
#include "resources/string_table.h"

namespace {

constexpr const char* kCsvExtension = "csv";
constexpr const char* kCsvFilter = "Comma Separated Files (*.csv);;All Files (*.*)";

}  // namespace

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
    if (!SaveCsvFile(std::filesystem::path(*path), text())) {
        page_contract::ShowText(page, StringText(StringId::kFileSaveFailed),
                                StringId::kCaptionError, PromptIcon::Error);
        return false;
    }
    return true;
}
