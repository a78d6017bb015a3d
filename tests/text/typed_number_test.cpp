/*
 * Pins the rule by which typed text becomes a number, with samples for the two kinds, whole and
 * fraction. The normalised text, its value as a double and the verdict on a half-typed text are
 * checked apart, so a change to one of them may have to be matched in the other two.
 */
#include "text/typed_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr NumberKind kWhole = NumberKind::kWhole;
constexpr NumberKind kFraction = NumberKind::kFraction;

TEST(TypedNumber, OneRuleForEveryField) {
    struct Case {
        const char* text;
        NumberKind kind;
        std::optional<std::string> number;
    };
    // A comma comes out as a point, outer blanks and a leading plus are dropped, and a bare side
    // of the point is tidied: ",5" gives 0.5 and "5," gives 5. Leading zeros stay, as 007 shows.
    const Case cases[] = {
        {"12,5", kFraction, "12.5"},
        {" 12.5 ", kFraction, "12.5"},
        {"-0,5", kFraction, "-0.5"},
        {"+4,4", kFraction, "4.4"},
        {",5", kFraction, "0.5"},
        {"5,", kFraction, "5"},
        {"\t007\n", kWhole, "007"},
        {"-15", kWhole, "-15"},
        {"12,5,1", kFraction, std::nullopt},
        {"12.5.1", kFraction, std::nullopt},
        {"1e3", kFraction, std::nullopt},
        {"abc", kFraction, std::nullopt},
        {"", kFraction, std::nullopt},
        {"   ", kWhole, std::nullopt},
        {"-", kFraction, std::nullopt},
        {",", kFraction, std::nullopt},
        {"1 2", kWhole, std::nullopt},
        {"12\n5", kFraction, std::nullopt},
        {"0x10", kWhole, std::nullopt},
        {"\xD9\xA1\xD9\xA2", kWhole, std::nullopt},  // Arabic-Indic digits
        {"15.6", kWhole, std::nullopt},
        {"15,6", kWhole, std::nullopt},
        {"--1", kFraction, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypedNumberText(c.text, c.kind), c.number) << '"' << c.text << '"';
    }
}

TEST(TypedNumber, ValueIsTheTextsNumber) {
    EXPECT_EQ(TypedNumber("12,5", kFraction), 12.5);
    EXPECT_EQ(TypedNumber(" -0.25 ", kFraction), -0.25);
    EXPECT_EQ(TypedNumber("300", kWhole), 300.0);
    EXPECT_EQ(TypedNumber("12,5", kWhole), std::nullopt);
    EXPECT_EQ(TypedNumber("abc", kFraction), std::nullopt);
}

TEST(TypedNumber, InputBoxesLetThroughWhatCanStillBecomeANumber) {
    struct Case {
        const char* text;
        NumberKind kind;
        bool prefix;
    };
    // A prefix need not be a number yet: "-" and "," pass here though TypedNumberText refuses
    // both. A second comma, or a comma in a whole number, cannot be mended by typing on.
    const Case cases[] = {
        {"", kFraction, true},     {"-", kFraction, true},    {",", kFraction, true},
        {"12,", kFraction, true},  {"12.5", kFraction, true}, {"12,5,", kFraction, false},
        {"12a", kFraction, false}, {"12,", kWhole, false},    {"-12", kWhole, true},
        {"1e", kFraction, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTypedNumberPrefix(c.text, c.kind), c.prefix) << '"' << c.text << '"';
    }
}

}  // namespace
