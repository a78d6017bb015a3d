/*
 * Table-driven checks of the conversions between settings text and numbers: parsing takes the
 * number at the start of the text, and formatting writes a fixed six decimals.
 */
#include "config/number_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(NumberText, IntegersReadTheLeadingDecimalNumber) {
    struct Case {
        const char* text;
        int value;
    };
    // Numbers beyond the int range stop at the nearest limit instead of wrapping. 0x10 gives 0
    // because reading ends at the x.
    const Case cases[] = {
        {"42", 42},
        {"-7", -7},
        {"+5", 5},
        {"  12", 12},
        {"12abc", 12},
        {"5.9", 5},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"0x10", 0},
        {"99999999999999999999", std::numeric_limits<int>::max()},
        {"-99999999999", std::numeric_limits<int>::min()},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseIntText(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(NumberText, FloatsReadDecimalTextsOnly) {
    struct Case {
        const char* text;
        float value;
    };
    // 1e50 fits a double but not a float, so it stops at the largest finite float of its sign.
    const Case cases[] = {
        {"1000000000.000000", 1e9F},
        {"-1.000000", -1.0F},
        {"0.44", 0.44F},
        {".5", 0.5F},
        {"1e3", 1000.0F},
        {"12.5kg", 12.5F},
        {"abc", 0.0F},
        {"inf", 0.0F},
        {"nan", 0.0F},
        {"1e50", std::numeric_limits<float>::max()},
        {"-1e50", std::numeric_limits<float>::lowest()},
        {"1e400", 0.0F},  // not even a double
    };
    for (const Case& c : cases) {
        // The comparison is exact: 0.44 has to parse to the very float the literal 0.44F gives.
        EXPECT_EQ(ParseFloatText(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(NumberText, FloatsAreWrittenWithSixDecimals) {
    EXPECT_EQ(FormatFloatText(1e9F), "1000000000.000000");
    EXPECT_EQ(FormatFloatText(-1.0F), "-1.000000");
    EXPECT_EQ(FormatFloatText(0.44F), "0.440000");
    EXPECT_EQ(FormatFloatText(0.0F), "0.000000");
}

}  // namespace
