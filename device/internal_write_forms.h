#pragma once

#include <cstddef>
#include <cstdint>

#include "text/typed_number.h"

// What the values of each internal-settings write kind are, as the sensor holds them: how
// many the kind sends and whether they are whole numbers (list choices, millivolts, seconds,
// degrees of the heater, codes) or fractional (calibration values, factors, coefficients,
// temperatures). A value typed for a kind is read by that rule before anything is sent.
struct InternalWriteForm {
    int32_t kind = 0;
    size_t values = 1;
    NumberKind number = NumberKind::kWhole;
};

// The form of a write kind, or null for a number that is no write kind.
const InternalWriteForm* FindInternalWriteForm(int32_t kind);
