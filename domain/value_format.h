#pragma once

#include <string>

// Number of decimals chosen by magnitude: below 1 three, below 10 two, below 100 one, else none.
std::string FormatValue(float value);

// Channel state flags: bit 0 channel off, bit 1 sensor fault, bit 2 threshold exceeded with
// bit 3 downward and bit 4 threshold 2.
std::string ChannelStateText(unsigned flags);

// Battery state code 0 shows the charge percent; 1..5 fixed texts; others nothing.
std::string BatteryStateText(int code, unsigned chargePercent);
