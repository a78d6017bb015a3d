#pragma once

#include <string>
#include <string_view>

#include "config/access_code_vault.h"

// What the user is told when the stored access codes cannot be read at start-up or the
// codes just entered cannot be stored: what became of the codes, then what is wrong with
// which file and how to mend it.
std::string AccessCodesNotReadText(VaultStatus status, std::string_view keyFile,
                                   std::string_view settingsFile);
std::string AccessCodesNotStoredText(VaultStatus status, std::string_view keyFile);
