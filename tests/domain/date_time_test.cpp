/*
 * Checks the conversions between calendar fields, seconds since 1970 in UTC, and text.
 * DateToSeconds serves as the reference for ParseInstrumentDate, so its own tests compare it with
 * fixed numbers first.
 */
#include "domain/date_time.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kDay = 86400;

TEST(DateToSeconds, CountsLeapDays) {
    // Arguments run second, minute, hour, day, month, then years since 1970, so 54 means 2024 and
    // 130 means 2100.
    EXPECT_EQ(DateToSeconds(0, 0, 0, 1, 1, 0), 0);
    // 2024-02-29T00:00:00Z, counted independently: 19782 days since the epoch.
    EXPECT_EQ(DateToSeconds(0, 0, 0, 29, 2, 54), 19782 * kDay);
    EXPECT_EQ(DateToSeconds(0, 0, 0, 1, 3, 54) - DateToSeconds(0, 0, 0, 28, 2, 54), 2 * kDay);
    // 2100 is not a leap year, 2000 is.
    EXPECT_EQ(DateToSeconds(0, 0, 0, 1, 3, 130) - DateToSeconds(0, 0, 0, 28, 2, 130), kDay);
    EXPECT_EQ(DateToSeconds(0, 0, 0, 1, 3, 30) - DateToSeconds(0, 0, 0, 28, 2, 30), 2 * kDay);
    EXPECT_EQ(DateToSeconds(56, 34, 12, 31, 12, 29), 946643696);  // 1999-12-31T12:34:56Z
}

TEST(DateToSeconds, DatesAfter2038DoNotOverflow) {
    // One more than the largest signed 32-bit value, so a 32-bit result would wrap here.
    EXPECT_EQ(DateToSeconds(8, 14, 3, 19, 1, 68), 2147483648LL);  // 2038-01-19T03:14:08Z
    EXPECT_EQ(DateToSeconds(0, 0, 0, 1, 1, 255), 8047036800LL);   // 2225-01-01T00:00:00Z
}

TEST(FormatSeconds, UsesUtcRulesAndTheGivenFormat) {
    EXPECT_EQ(FormatSeconds(0, "%Y.%m.%d %H:%M:%S"), "1970.01.01 00:00:00");
    EXPECT_EQ(FormatSeconds(946643696, "%d.%m.%y %H:%M:%S"), "31.12.99 12:34:56");
    EXPECT_EQ(FormatSeconds(19782 * kDay, "%d.%m.%Y"), "29.02.2024");
    // The largest unsigned 32-bit value must still format correctly.
    EXPECT_EQ(FormatSeconds(4294967295LL, "%Y.%m.%d %H:%M:%S"), "2106.02.07 06:28:15");
}

TEST(FormatSeconds, LongResultsAreDropped) {
    // The format has no conversions, so the result would be 200 characters long; it comes back
    // empty, not cut short.
    const std::string longFormat(200, 'x');
    EXPECT_EQ(FormatSeconds(0, longFormat.c_str()), "");
}

// Typed dates: exactly "dd.MM.yyyy", a real day of its month, in the years each holder keeps.
TEST(ParseDates, OnlyRealDatesInTheHoldersYearsParse) {
    EXPECT_EQ(ParseInstrumentDate("05.03.2024"), DateToSeconds(0, 0, 0, 5, 3, 54));
    EXPECT_EQ(ParseInstrumentDate("29.02.2024"), DateToSeconds(0, 0, 0, 29, 2, 54));
    // Zero is a valid result here, so callers must test has_value() to tell it from a rejected
    // date.
    EXPECT_EQ(ParseInstrumentDate("01.01.1970"), 0U);
    // The last accepted year is 2105, although unsigned 32-bit seconds reach into February 2106:
    // the limit falls on a whole year.
    EXPECT_EQ(ParseInstrumentDate("31.12.2105"), DateToSeconds(0, 0, 0, 31, 12, 135));
    EXPECT_EQ(ParseSensorDate("05.03.2024"), "05:03:24");
    // The sensor form keeps two year digits, so only 2000 to 2099 is accepted and "00" can mean
    // just one year.
    EXPECT_EQ(ParseSensorDate("01.01.2000"), "01:01:00");
    EXPECT_EQ(ParseSensorDate("31.12.2099"), "31:12:99");
    // Both parsers must reject impossible days and months, missing leading zeros, signs, trailing
    // characters and other layouts.
    for (const char* bad :
         {"29.02.2023", "31.04.2024", "31.02.2024", "00.01.2024", "1.1.2024", "05.13.2024",
          "-1.03.2024", "05.03.2024x", "", "ab.cd.efgh", "2024-03-05"}) {
        EXPECT_FALSE(ParseInstrumentDate(bad).has_value()) << bad;
        EXPECT_FALSE(ParseSensorDate(bad).has_value()) << bad;
    }
    EXPECT_FALSE(ParseInstrumentDate("31.12.1969").has_value());
    EXPECT_FALSE(ParseInstrumentDate("01.01.2106").has_value());
    EXPECT_FALSE(ParseSensorDate("31.12.1999").has_value());
    EXPECT_FALSE(ParseSensorDate("01.01.2100").has_value());
}

}  // namespace
