#include "modbus/critical_section.h"
#include "modbus/locked.h"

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

// The only way to the guarded value keeps the section held for as long as it lives.
TEST(Locked, ViewHoldsTheSectionWhileItLives) {
    TCriticalSection section;
    int value = 1;
    {
        Locked<int> view(section, value);
        *view = 2;
        EXPECT_FALSE(FreeForOthers(section));
    }
    EXPECT_TRUE(FreeForOthers(section));
    EXPECT_EQ(value, 2);
}

}  // namespace
