#pragma once

#include <span>

#include "pages/sensor_settings/setting_row.h"

// The settings of each panel, row by row in the panel's order.
std::span<const SettingRow> ElchemRows();
std::span<const SettingRow> OksikRows();
std::span<const SettingRow> OptoRows();
std::span<const SettingRow> TCatBrdgRows();
std::span<const SettingRow> SemiRows();
std::span<const SettingRow> TCatpwrRows();
