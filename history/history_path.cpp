/*
 * Works out the place of the user's history file from the environment alone. It neither creates
 * folders nor checks that the file exists; HistoryStore::Open makes the folders when opening for
 * writing.
 */
#include "history/history_path.h"

#include <cstdlib>

std::optional<std::filesystem::path> DefaultHistoryPath() {
    // An empty or relative XDG folder is to be ignored.
    const char* data = std::getenv("XDG_DATA_HOME");
    std::filesystem::path folder;
    if (data != nullptr && std::filesystem::path(data).is_absolute()) {
        folder = data;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folder = std::filesystem::path(home) / ".local" / "share";
    } else {
        return std::nullopt;
    }
    return folder / "Tarvik" / "history.sqlite";
}
