#include "modbus/critical_section.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Whether another thread could enter the section right now.
bool FreeForOthers(TCriticalSection& section) {
    bool entered = false;
    std::thread other([&] {
        entered = section.TryEnter();
        if (entered) {
            section.Leave();
        }
    });
    other.join();
    return entered;
}

TEST(TCsLock, UnlockReleasesEarlyAndLockTakesAgain) {
    TCriticalSection section;
    {
        TCsLock lock(section);
        EXPECT_FALSE(FreeForOthers(section));
        lock.Unlock();
        EXPECT_TRUE(FreeForOthers(section));
        lock.Unlock();  // not held: leaves nothing
        lock.Lock();
        lock.Lock();  // held: enters once only
        EXPECT_FALSE(FreeForOthers(section));
    }
    EXPECT_TRUE(FreeForOthers(section));
}

TEST(TCsLock, OwningThreadEntersAgain) {
    TCriticalSection section;
    {
        TCsLock outer(section);
        {
            TCsLock inner(section);
            EXPECT_TRUE(inner.IsHeld());
        }
        EXPECT_FALSE(FreeForOthers(section));
    }
    EXPECT_TRUE(FreeForOthers(section));
}

}  // namespace
