#pragma once

#include <string_view>

#include "resources/string_ids.h"

// The system's numbered user-visible texts (Russian, UTF-8). Texts with printf placeholders
// keep them; the caller formats. An id without a text gives an empty view.
std::string_view StringText(StringId id);
