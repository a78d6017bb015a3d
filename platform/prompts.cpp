/*
 * Hands each message box to the installed prompts, or to a desktop set built on the first lookup.
 */
#include "platform/prompts.h"

#include <atomic>

#include "platform/qt_prompts.h"

namespace {

std::atomic<Prompts*> installed{nullptr};

}  // namespace

Prompts& CurrentPrompts() {
    static QtPrompts desktop;
    Prompts* prompts = installed.load();
    return prompts != nullptr ? *prompts : desktop;
}

Prompts* InstallPrompts(Prompts* prompts) {
    // The pointer is stored raw and never deleted here, so the installed object must outlive its
    // use.
    return installed.exchange(prompts);
}

int ShowMessage(QWidget* parent, std::string_view text, std::string_view caption, PromptIcon icon,
                PromptButtons buttons) {
    return CurrentPrompts().Message(parent,
                                    {std::string(caption), std::string(text), icon, buttons});
}
