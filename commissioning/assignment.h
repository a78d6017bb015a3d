#pragma once

#include <optional>
#include <string>

// One KEY=VALUE word of a write command; no value when there is no "=".
struct Assignment {
    std::string key;
    std::optional<std::string> value;
};

inline Assignment SplitAssignment(const std::string& word) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos) {
        return {word, std::nullopt};
    }
    return {word.substr(0, equals), word.substr(equals + 1)};
}
