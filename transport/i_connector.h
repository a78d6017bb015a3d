#pragma once

#include <cstdint>

// Why a link that reconnects by itself was last lost.
enum class LinkLoss {
    None,
    PeerClosed,  // the other side closed the connection
    Failed,      // a send or receive failed (reset, unreachable)
    TimedOut,    // no answer within the link's receive limit
};

// A byte link to the instrument. Every operation names the unit the bytes are meant for,
// so that a link serving several devices over separate channels can route them; a shared
// serial bus ignores it (the address travels inside the frame).
class IConnector {
public:
    virtual ~IConnector() = default;

    virtual void Close() {}
    virtual bool Write(uint8_t unit, const uint8_t* data, int32_t length) {
        (void)unit, (void)data, (void)length;
        return false;
    }
    // Sets received to 0, then returns whatever arrived within the link's time limits.
    virtual bool Read(uint8_t unit, uint8_t* buffer, int32_t capacity, int32_t& received) {
        (void)unit, (void)buffer, (void)capacity;
        received = 0;
        return false;
    }
    // Waits at most waitMs for bytes and returns at once with those waiting (none when the
    // wait ran out, which is no failure); for callers that keep their own time limit.
    virtual bool ReadWaiting(uint8_t unit, uint8_t* buffer, int32_t capacity, int32_t& received,
                             int waitMs) {
        (void)waitMs;
        return Read(unit, buffer, capacity, received);
    }
    virtual void PurgeInput() {}
    // The loss since the last call, if any, and forgets it: the owner says so where the
    // user can see it.
    virtual LinkLoss TakeLoss() { return LinkLoss::None; }
};
