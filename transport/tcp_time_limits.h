#pragma once

// Time limits of a TCP link, in one place so that a short-lived link can shorten them.
struct TcpTimeLimits {
    int connectMs = 5000;  // an unreachable address must not hold the worker for minutes
    int ioMs = 5000;       // a send or receive waiting longer counts as an error
};
