#pragma once

#include <functional>

#include "app/page_set.h"

class CTarvikMcSetupApp;

// The pages with work of their own. They take the settings and the engine of the running
// tool, which exist by the time the main window makes its pages.
PageSet WorkPages(std::function<CTarvikMcSetupApp&()> tool);
