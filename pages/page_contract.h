#pragma once

#include <string_view>

#include "device/engine.h"
#include "platform/prompts.h"
#include "resources/string_ids.h"

class QWidget;

// What every work page relies on beside its own folder: the engine's data read under its
// lock, and messages captioned from the string table.
namespace page_contract {

// A copy of a data block of the engine, taken under its data lock.
template <class Block>
Block Copied(Engine& engine, Block EngineData::*block) {
    return (*engine.Data()).*block;
}

void ShowText(QWidget* page, std::string_view text, StringId caption, PromptIcon icon);

}  // namespace page_contract
