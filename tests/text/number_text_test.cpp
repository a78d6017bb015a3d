/*
 * Fixes how numbers are read from text and written to it. The Parse functions take a leading
 * number and fall back to 0 when there is none, while WholeDecimalText refuses a text with
 * anything left over. The last test repeats some of this under a locale with a decimal comma,
 * where the results must stay the same.
 */
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/russian_locale.h"

namespace {

TEST(NumberText, IntegersReadTheLeadingDecimalNumber) {
    struct Case {
        const char* text;
        int value;
    };
    // Reading stops at the first character that does not fit, so "5.9" gives 5 and "0x10" gives 0.
    // Numbers out of range are clamped to the nearest limit.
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
    // 1e50 fits a double but not a float and is clamped; 1e400 fits neither and gives 0.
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
        EXPECT_EQ(ParseFloatText(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(NumberText, FloatsAreWrittenWithSixDecimals) {
    EXPECT_EQ(FormatFloatText(1e9F), "1000000000.000000");
    EXPECT_EQ(FormatFloatText(-1.0F), "-1.000000");
    EXPECT_EQ(FormatFloatText(0.44F), "0.440000");
    EXPECT_EQ(FormatFloatText(0.0F), "0.000000");
}

TEST(NumberText, FixedAndSignificantFormsMatchTheCLocalePrintf) {
    struct Case {
        double value;
        int digits;
        const char* fixed;
        const char* significant;
    };
    // The same digits value means decimals in the fixed form and significant digits in the other.
    // With 0, the tie 0.5 rounds to the even "0", while the significant form still shows one
    // digit.
    const Case cases[] = {
        {100.0, 1, "100.0", "1e+02"}, {99.95, 1, "100.0", "1e+02"},
        {-0.25, 2, "-0.25", "-0.25"}, {12345.678, 4, "12345.6780", "1.235e+04"},
        {0.5, 0, "0", "0.5"},         {1.0 / 3, 9, "0.333333333", "0.333333333"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.digits), c.fixed) << c.value;
        EXPECT_EQ(FormatSignificant(c.value, c.digits), c.significant) << c.value;
    }
}

TEST(NumberText, WholeDecimalTextsTakeNothingElse) {
    EXPECT_EQ(WholeDecimalText("1.5"), 1.5);
    EXPECT_EQ(WholeDecimalText("-2e2"), -200.0);
    EXPECT_EQ(WholeDecimalText("+.25"), 0.25);
    for (const char* bad : {"", "abc", "1,5", "1.5x", " 1.5", "1e400", "inf", "nan", "-"}) {
        EXPECT_FALSE(WholeDecimalText(bad).has_value()) << '"' << bad << '"';
    }
}

// The desktop sets the C locale from the environment; a Russian one writes a decimal comma.
// Texts for the instrument must not change with it.
TEST(NumberText, TextsKeepTheirPointUnderARussianLocale) {
    const RussianLocale russian;
    // Without the locale the checks below would pass and prove nothing.
    ASSERT_TRUE(russian.Active()) << "the ru_RU.UTF-8 locale is missing";
    EXPECT_EQ(FormatFixed(100.0, 1), "100.0");
    EXPECT_EQ(FormatFloatText(2.5F), "2.500000");
    EXPECT_EQ(FormatSignificant(0.125, 9), "0.125");
    EXPECT_EQ(ParseFloatText("99.9"), 99.9F);
    EXPECT_EQ(ParseDoubleText("-0.75"), -0.75);
}

}  // namespace
