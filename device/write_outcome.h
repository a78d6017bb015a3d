#pragma once

#include <string>

#include "device/device_data.h"

// What a write came to, told from its statuses: the values, the journal clear asked for
// with it and the lock that closes it.
struct WriteOutcome {
    bool valuesWritten = false;
    bool valuesFailed = false;
    WriteStatus clear = WriteStatus::NotAttempted;
    WriteStatus lock = WriteStatus::NotAttempted;

    bool SomeWritten() const { return valuesWritten || clear == WriteStatus::Written; }
    bool Success() const {
        return SomeWritten() && !valuesFailed && clear != WriteStatus::Failed &&
               lock != WriteStatus::Failed;
    }
};

WriteOutcome OutcomeOf(const WriteStatusTable& status);

// The message that reports the outcome: the values' part, then a line for a refused journal
// clear and one for a lock that was not confirmed (the instrument may be left open for
// writing).
std::string WriteOutcomeText(const WriteOutcome& outcome);
