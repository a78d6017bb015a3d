#pragma once

#include <filesystem>
#include <optional>

// The history file of the user: "history.sqlite" in $XDG_DATA_HOME/Tarvik, else in
// ~/.local/share/Tarvik; none when neither folder is known.
std::optional<std::filesystem::path> DefaultHistoryPath();
