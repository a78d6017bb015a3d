#pragma once

#include <cstdint>
#include <string>

#include "history/history_records.h"

// What the calibration page does around a calibration point that a panel sends: before it,
// the point's reference and the reading as found (false: the point is not sent); after it, the
// point's row for the service history.
class CalibrationPointHooks {
public:
    virtual ~CalibrationPointHooks() = default;
    virtual bool BeforePoint(int32_t kind, const std::string& value) = 0;
    virtual void AfterPoint(CalibrationRow row) = 0;
};
