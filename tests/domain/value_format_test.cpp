/*
 * Checks the short texts shown for a measured value, for the state of a channel and for the state
 * of the battery. Each function is a pure mapping from numbers to text, so the tables list its
 * boundaries and priorities.
 */
#include "domain/value_format.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatValue, DecimalsFollowTheMagnitudeBeforeRounding) {
    struct Case {
        float value;
        const char* text;
    };
    // Below 1 there are three decimals, below 10 two, below 100 one, and from 100 none. The size
    // is judged without the sign and before rounding: 99.96 is still below 100, so it keeps one
    // decimal and becomes "100.0", not "100".
    const Case cases[] = {
        {0.5F, "0.500"},      {-0.25F, "-0.250"}, {12.345F, "12.3"}, {150.0F, "150"},
        {99.96F, "100.0"},    {0.9999F, "1.000"}, {1.0F, "1.00"},    {9.999F, "10.00"},
        {10.0F, "10.0"},      {100.0F, "100"},    {0.0F, "0.000"},   {-150.4F, "-150"},
        {1e9F, "1000000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatValue(c.value), c.text) << c.value;
    }
}

TEST(ChannelStateText, FirstMatchingFlagWins) {
    struct Case {
        unsigned flags;
        const char* text;
    };
    // 0x01 hides everything else, then 0x02. After those, 0x04 says that a threshold is exceeded,
    // 0x10 makes it threshold 2 and 0x08 makes it downward: 0x1C is 0x04 + 0x08 + 0x10.
    const Case cases[] = {
        {0x00, ""},
        {0x01, "канал отключен"},
        {0x1F, "канал отключен"},
        {0x02, "датчик неисправен"},
        {0x1E, "датчик неисправен"},
        {0x04, "превышен порог 1"},
        {0x14, "превышен порог 2"},
        {0x0C, "превышен порог 1 (вниз)"},
        {0x1C, "превышен порог 2 (вниз)"},
        {0x18, ""},  // direction bits without the exceeded bit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChannelStateText(c.flags), c.text) << c.flags;
    }
}

TEST(BatteryStateText, CodesGiveTheirTexts) {
    EXPECT_EQ(BatteryStateText(0, 57), "заряд 57%");
    // The percentage is used for code 0 only; here the 57 must not appear.
    EXPECT_EQ(BatteryStateText(1, 57), "идет заряд...");
    EXPECT_EQ(BatteryStateText(2, 0), "полностью заряжен");
    EXPECT_EQ(BatteryStateText(3, 0), "низкая температура!");
    EXPECT_EQ(BatteryStateText(4, 0), "высокая температура!");
    EXPECT_EQ(BatteryStateText(5, 0), "отсутствует");
    // Codes outside 0 to 5 give an empty text on both sides.
    EXPECT_EQ(BatteryStateText(6, 0), "");
    EXPECT_EQ(BatteryStateText(-1, 0), "");
}

}  // namespace
