#pragma once

#include <string>

// The analyte, units and range of the sensor on a channel, as last read; empty or 0 where
// not known.
struct SensorRange {
    std::string analyte;  // formula
    std::string units;    // display text
    float low = 0;
    float high = 0;

    double Span() const { return static_cast<double>(high) - low; }
};
