#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "resources/string_ids.h"

// The system's numbered user-visible texts (Russian, UTF-8). Texts with printf placeholders
// keep them; the caller formats. An id without a text gives an empty view.
std::string_view StringText(StringId id);

// The texts of several ids in their order, for the entries of a list.
std::vector<std::string> StringTexts(std::span<const StringId> ids);

// One value for a placeholder of a numbered text.
using TextArgument = std::variant<uint32_t, int64_t, float, std::string_view>;

// The numbered text with its placeholders filled in order: %u and %d a whole number, %f a
// float with six decimals, %s a text, %% a percent sign; %'u and %'d space the digits of a
// number of more than four in groups of three. Numbers are written without the C locale, so
// the decimal point stays a point on every desktop. A placeholder whose argument is missing
// or of the other kind stays empty.
std::string FillText(StringId id, std::initializer_list<TextArgument> arguments = {});
