#pragma once

#include <span>
#include <string>
#include <string_view>

// The product version every program of the tool answers "--version" with.
std::string_view ProductVersion();

// Whether the command line (without the program's name) asks only for the version.
bool AsksForVersion(std::span<char* const> args);

// "PROGRAM VERSION", the line "--version" prints.
std::string VersionLine(std::string_view program);
