/*
 * Answers a lone "--version" argument with one line: the program's name, a space and the built-in
 * version text.
 */
#include "text/program_version.h"

std::string_view ProductVersion() {
    return TARVIK_PRODUCT_VERSION;
}

bool AsksForVersion(std::span<char* const> args) {
    return args.size() == 1 && std::string_view(args[0]) == "--version";
}

std::string VersionLine(std::string_view program) {
    std::string line(program);
    line += ' ';
    line += ProductVersion();
    return line;
}
