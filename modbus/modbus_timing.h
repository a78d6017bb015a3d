#pragma once

#include "transport/tcp_time_limits.h"

// How the master waits for answers. Standard: the fixed pauses before each read. Fast: an
// answer is taken as soon as it is whole, within a time limit from the line's rate and the
// bytes on the line plus an allowance.
enum class ModbusPacing { Standard, Fast };

// The pacing of the Modbus master and of the links it opens.
struct ModbusTiming {
    int readPauseMs = 100;     // before each read of an answer
    int attemptPauseMs = 500;  // after a failed attempt, before purging and sending again
    int busyPauseMs = 100;     // before sending again after a busy answer (exception 5)
    // Further sends after a busy answer before the operation gives up: 50 repetitions,
    // about 5 s at the default pause, is far beyond any busy spell of a working device.
    int busyRepeats = 50;
    TcpTimeLimits tcpLimits;  // for TCP links opened afterwards
    // Fast pacing: what an answer may take beyond the bytes' time on the line (the device's
    // turnaround, the adapter's latency, the scheduler).
    int answerAllowanceMs = 50;
};
