#pragma once

#include "modbus/critical_section.h"

// A view of data guarded by a critical section: the section is held from construction to
// destruction, so the data can be reached only while it is. Returned by value (the copy is
// elided), it is neither copied nor moved, so it cannot outlive the scope that took it.
template <typename T>
class Locked {
public:
    Locked(TCriticalSection& section, T& data) : lock_(section), data_(data) {}
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    T* operator->() const { return &data_; }
    T& operator*() const { return data_; }

private:
    TCsLock lock_;
    T& data_;
};
