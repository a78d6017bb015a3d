/*
 * Resolves the caption's string id to its text before showing the message.
 */
#include "pages/page_contract.h"

#include "resources/string_table.h"

namespace page_contract {

void ShowText(QWidget* page, std::string_view text, StringId caption, PromptIcon icon) {
    ShowMessage(page, text, StringText(caption), icon);
}

}  // namespace page_contract
