#pragma once

#include <cstdint>
#include <string>

// "mm:ss" of an elapsed time; the minutes grow beyond two digits.
std::string StopwatchText(uint32_t elapsedMs);

// The stopwatch's counting on 32-bit millisecond ticks, which wrap: the elapsed time is the
// unsigned difference, so a wrap between start and now does not disturb it.
class Stopwatch {
public:
    explicit Stopwatch(uint32_t now) : start_(now), current_(now) {}

    void Start(uint32_t now);
    void Stop(uint32_t now);
    // Counts from zero again; a running stopwatch goes on running.
    void Reset(uint32_t now);
    // Advances the shown time while running.
    void Tick(uint32_t now);

    bool Running() const { return running_; }
    uint32_t Elapsed() const { return current_ - start_; }
    std::string Text() const { return StopwatchText(Elapsed()); }

private:
    bool running_ = false;
    uint32_t start_;
    uint32_t current_;
};
