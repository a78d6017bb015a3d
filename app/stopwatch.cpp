/*
 * Keeps a start tick and a current tick whose difference is the elapsed time: Start and Reset set
 * both, Tick moves the current one while running, and Stop freezes it.
 */
#include "app/stopwatch.h"

#include <cstdio>

std::string StopwatchText(uint32_t elapsedMs) {
    constexpr uint32_t kMsPerMinute = 60000;
    constexpr uint32_t kMsPerSecond = 1000;
    constexpr uint32_t kSecondsPerMinute = 60;
    char text[16];
    // 125000 ms gives "02:05"; the largest value gives "71582:47", which fits the buffer.
    std::snprintf(text, sizeof text, "%02u:%02u", elapsedMs / kMsPerMinute,
                  (elapsedMs / kMsPerSecond) % kSecondsPerMinute);
    return text;
}

void Stopwatch::Start(uint32_t now) {
    running_ = true;
    start_ = current_ = now;
}

void Stopwatch::Stop(uint32_t now) {
    running_ = false;
    current_ = now;
}

void Stopwatch::Reset(uint32_t now) {
    start_ = current_ = now;
}

void Stopwatch::Tick(uint32_t now) {
    if (running_) {
        current_ = now;
    }
}
