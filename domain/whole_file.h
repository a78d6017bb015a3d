#pragma once

#include <filesystem>
#include <string_view>

// Creates or replaces a file for the user whole or not at all: the bytes go to a temporary
// file beside it, reach the disk, and only then take the file's name. A failed write leaves
// the old file as it was (and no temporary file behind); false tells the caller to say so.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);
