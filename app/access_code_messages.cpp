/*
 * Turns a failed attempt to read or store the access codes into the text shown to the user. The
 * status picks a string from the string table and the file it is about, and the file's name
 * replaces the placeholder in that string. The outcome for the codes then goes in front, with a
 * blank line between.
 */
#include "app/access_code_messages.h"

#include "resources/string_table.h"

namespace {

// The text of a problem with its file put in place of the text's "%s".
std::string ProblemText(VaultStatus status, std::string_view keyFile,
                        std::string_view settingsFile) {
    // These two defaults serve the statuses that just break below, so kOk would also give the
    // unusable key text.
    StringId id = StringId::kKeyFileUnusable;
    std::string_view file = keyFile;
    switch (status) {
        case VaultStatus::kKeyMissing:
            id = StringId::kKeyFileMissing;
            break;
        case VaultStatus::kKeyExposed:
            id = StringId::kKeyFileExposed;
            break;
        case VaultStatus::kKeyForeign:
            id = StringId::kKeyFileForeign;
            break;
        case VaultStatus::kKeyNotAFile:
            id = StringId::kKeyFileNotAFile;
            break;
        case VaultStatus::kKeyWrongSize:
            id = StringId::kKeyFileWrongSize;
            break;
        case VaultStatus::kDamaged:
            id = StringId::kAccessCodesDamaged;
            file = settingsFile;
            break;
        case VaultStatus::kOk:
        case VaultStatus::kKeyUnusable:
            break;
    }
    std::string text(StringText(id));
    const size_t at = text.find("%s");
    // A string without the placeholder is shown as it is, and only the first placeholder is
    // replaced.
    if (at != std::string::npos) {
        text.replace(at, 2, file);
    }
    return text;
}

std::string Joined(StringId outcome, const std::string& problem) {
    return std::string(StringText(outcome)) + "\n\n" + problem;
}

}  // namespace

std::string AccessCodesNotReadText(VaultStatus status, std::string_view keyFile,
                                   std::string_view settingsFile) {
    return Joined(StringId::kAccessCodesNotRead, ProblemText(status, keyFile, settingsFile));
}

std::string AccessCodesNotStoredText(VaultStatus status, std::string_view keyFile) {
    // No settings file is named here; only the kDamaged text would use one.
    return Joined(StringId::kAccessCodesNotStored, ProblemText(status, keyFile, {}));
}
