#pragma once

#include <chrono>

// Pauses of the device operations. The defaults are the instrument's; tests shorten them.
struct DeviceTiming {
    // Wait on the stop event after each measurement poll cycle.
    std::chrono::milliseconds pollWait{1000};
    // Pause before repeating a channel block write the instrument answered "busy".
    std::chrono::milliseconds busyRepeat{100};
    // Pause between reads of the command register while the instrument clears journals.
    std::chrono::milliseconds clearPoll{100};
};
