#pragma once

#include <mutex>

// A recursive critical section: the owning thread may enter it again.
class TCriticalSection {
public:
    TCriticalSection() = default;
    virtual ~TCriticalSection() = default;
    TCriticalSection(const TCriticalSection&) = delete;
    TCriticalSection& operator=(const TCriticalSection&) = delete;

    void Enter() { mutex_.lock(); }
    bool TryEnter() { return mutex_.try_lock(); }
    void Leave() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// Holds a critical section from construction to destruction. Unlock releases it early,
// for example while a slow exchange runs, and Lock takes it again; the destructor leaves
// only if it is still held, so every exit path is covered.
class TCsLock {
public:
    explicit TCsLock(TCriticalSection& section) : section_(section) { Lock(); }
    ~TCsLock() { Unlock(); }
    TCsLock(const TCsLock&) = delete;
    TCsLock& operator=(const TCsLock&) = delete;

    void Lock() {
        if (!held_) {
            section_.Enter();
            held_ = true;
        }
    }
    void Unlock() {
        if (held_) {
            held_ = false;
            section_.Leave();
        }
    }
    bool IsHeld() const { return held_; }

private:
    TCriticalSection& section_;
    bool held_ = false;
};
