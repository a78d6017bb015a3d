/*
 * Checks the device functions that need no engine: turning calendar and local times into seconds,
 * reading and writing little-endian values in byte buffers, listing the enabled items of a write
 * set, and wording the result of a write. Each test builds its own input. The time zone is
 * process-wide, so the test that changes it puts it back before it ends.
 */
#include "device/device_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "device/instrument_clock.h"
#include "device/raw_bytes.h"
#include "device/write_outcome.h"
#include "resources/string_table.h"

namespace {

struct CalendarCase {
    int year, month, day, hour, minute, second;
    // Seconds since the start of 1970, unsigned: 4107542400 would not fit in a signed 32-bit
    // integer.
    uint32_t seconds;
};

class ClockFromCalendarTest : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(ClockFromCalendarTest, CountsCalendarFieldsAsUniversalTime) {
    const CalendarCase& c = GetParam();
    std::tm calendar{};
    // std::tm counts years from 1900 and months from 0, so March 2024 goes in as 124 and 2.
    calendar.tm_year = c.year - 1900;
    calendar.tm_mon = c.month - 1;
    calendar.tm_mday = c.day;
    calendar.tm_hour = c.hour;
    calendar.tm_min = c.minute;
    calendar.tm_sec = c.second;
    calendar.tm_isdst = 1;  // daylight saving must not shift the count
    EXPECT_EQ(ClockFromCalendar(calendar), c.seconds);
}

// The year 2000 is divisible by 400 and keeps its leap day, so its case ends one second before
// 951868800, the start of 1 March. Were 2100 counted as a leap year, its case would come out 86400
// higher.
INSTANTIATE_TEST_SUITE_P(Dates, ClockFromCalendarTest,
                         ::testing::Values(CalendarCase{1970, 1, 1, 0, 0, 0, 0},
                                           CalendarCase{2024, 3, 5, 14, 3, 7, 1709647387},
                                           CalendarCase{2000, 2, 29, 23, 59, 59, 951868799},
                                           // 2100 is no leap year; past 2038 in 32 bits
                                           CalendarCase{2100, 3, 1, 0, 0, 0, 4107542400u}));

TEST(ClockFromLocalTimeTest, TakesTheLocalCalendarWithoutZoneShift) {
    const char* saved = std::getenv("TZ");
    // Copied because setenv may invalidate the text that getenv pointed to.
    const std::string previous = saved ? saved : "";
    setenv("TZ", "XYZ-3", 1);  // three hours east of universal time
    tzset();
    const std::time_t now = 1709647387;
    // The instant is 14:03:07 universal time; the result counts the local reading, 17:03:07, as if
    // it were universal.
    EXPECT_EQ(ClockFromLocalTime(now), now + 3 * 3600);
    // A TZ that was unset is removed again rather than left empty. EXPECT_EQ does not end the
    // test, so a mismatch above still gets here.
    if (saved) {
        setenv("TZ", previous.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(RawBytesTest, NumbersAreLittleEndianAndAllOnesFloatIsAbsent) {
    std::vector<uint8_t> bytes = {0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(LoadLe32(bytes, 0), 0x12345678u);
    EXPECT_EQ(LoadLe16(bytes, 1), 0x3456u);
    // All ones is a NaN, which compares unequal even to itself, so a plain comparison could not
    // find it.
    EXPECT_TRUE(IsAbsent(LoadLeFloat(bytes, 4)));
    StoreLeFloat(bytes, 0, 1.5f);  // 0x3FC00000
    EXPECT_EQ(bytes[2], 0xC0);
    EXPECT_EQ(bytes[3], 0x3F);
    EXPECT_FALSE(IsAbsent(LoadLeFloat(bytes, 0)));
}

TEST(DeviceBlockTest, ChannelCountAboveEightIsClamped) {
    RawBlock block{};
    const std::pair<uint32_t, size_t> cases[] = {{0, 0}, {3, 3}, {8, 8}, {9, 8}, {0xFFFFFFFF, 8}};
    for (const auto& [word, count] : cases) {
        StoreLe32(block, 0, word);
        EXPECT_EQ(ChannelCount(block), count) << word;
    }
}

TEST(DeviceWriteSetTest, EnabledItemsFollowWriteOrder) {
    DeviceWriteSet set;
    EXPECT_TRUE(EnabledDeviceItems(set).empty());
    EXPECT_FALSE(AnyDeviceItemEnabled(set));

    set.clearJournals = true;  // no status item of its own, but an item to write
    EXPECT_TRUE(EnabledDeviceItems(set).empty());
    EXPECT_TRUE(AnyDeviceItemEnabled(set));

    set = {};
    set.writeChannel[7] = true;
    set.setClock = true;
    set.writeDeviceBlock = true;
    EXPECT_EQ(EnabledDeviceItems(set), (std::vector<size_t>{10, 13, 21}));
    EXPECT_TRUE(AnyInstrumentItemEnabled(set));
    set.setClock = set.writeDeviceBlock = false;
    // Channel 7 alone is a device item but not an instrument item, so the two questions get
    // different answers.
    EXPECT_FALSE(AnyInstrumentItemEnabled(set));
    EXPECT_TRUE(AnyDeviceItemEnabled(set));
}

// The message names each part that failed; success only when nothing did.
TEST(WriteOutcomeTest, MessageNamesWhatFailed) {
    using enum WriteStatus;
    using enum StringId;
    const struct {
        WriteStatus value;    // the clock's
        WriteStatus channel;  // channel 2's
        WriteStatus clear;
        WriteStatus lock;
        std::vector<StringId> lines;
    } cases[] = {
        {Written, NotAttempted, NotAttempted, Written, {kWriteSucceeded}},
        {NotAttempted, NotAttempted, Written, Written, {kWriteSucceeded}},  // a clear alone
        {Written, Failed, NotAttempted, Written, {kWritePartial}},
        {Failed, NotAttempted, NotAttempted, Written, {kWriteFailed}},
        {NotAttempted, NotAttempted, NotAttempted, NotAttempted, {kWriteFailed}},
        {Written, NotAttempted, Failed, Written, {kWriteValuesWritten, kWriteClearRefused}},
        {Written,
         NotAttempted,
         NotAttempted,
         Failed,
         {kWriteValuesWritten, kWriteLockNotConfirmed}},
        {NotAttempted, NotAttempted, Failed, Written, {kWriteClearRefused}},
        {Written,
         Failed,
         Failed,
         Failed,
         {kWritePartial, kWriteClearRefused, kWriteLockNotConfirmed}},
        {Failed, NotAttempted, NotAttempted, Failed, {kWriteFailed, kWriteLockNotConfirmed}},
    };
    for (const auto& c : cases) {
        WriteStatusTable status{};
        status[kClockItem] = c.value;
        status[kFirstChannelItem + 1] = c.channel;
        status[kJournalClearItem] = c.clear;
        status[kLockItem] = c.lock;
        const WriteOutcome outcome = OutcomeOf(status);
        std::string expected;
        for (const StringId line : c.lines) {
            // The newline goes between lines only, with none at the end.
            if (!expected.empty()) {
                expected += '\n';
            }
            expected.append(StringText(line));
        }
        EXPECT_EQ(WriteOutcomeText(outcome), expected);
        // Values written with a refused clear or an unconfirmed lock do not count as success.
        EXPECT_EQ(outcome.Success(), c.lines == std::vector{kWriteSucceeded}) << expected;
    }
}

}  // namespace
