/*
 * Checks the path from a reading's error text to the lines shown to the user. ErrorBits turns a
 * text of ones and zeros into a bit mask, ErrorMask joins the masks of the readings whose error
 * text is marked as present, and ErrorTexts turns the joined mask into lines, lowest bit first.
 * The tests take the steps singly, then chained over one SensorData.
 */
#include "app/sensor_errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/string_table.h"

namespace {

using Lines = std::vector<std::string_view>;

constexpr std::string_view kHeaterOff = "Нагреватель отключен";
constexpr std::string_view kUnknown = "Неизвестная ошибка";

// Sets the flag along with the text, since ErrorMask skips a text whose errorValid is not set.
template <typename Entry>
void SetError(Entry& entry, std::string text) {
    entry.errorText = std::move(text);
    entry.errorValid = 1;
}

TEST(ErrorBitsTest, ReadsOnesFromTheLastCharacter) {
    // Positions count from the right, whatever the characters are: in "1x1 " the blank is bit 0,
    // the ones are bits 1 and 3, and x leaves bit 2 clear, which gives 10.
    const struct {
        std::string text;
        uint32_t bits;
    } cases[] = {
        {"", 0},
        {"0000", 0},
        {"1", 1},
        {"101", 0b101},
        {"1000000", 1U << 6},
        {"1x1 ", 0b1010},  // only "1" sets a bit, the blank is bit 0
        {"1" + std::string(31, '0'), 1U << 31},
        {"1" + std::string(32, '0'), 0},  // beyond bit 31
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorBits(c.text), c.bits) << c.text;
    }
}

TEST(ErrorTextsTest, OneLinePerSetBitInAscendingOrder) {
    EXPECT_EQ(ErrorTexts(0b101), (Lines{kHeaterOff, StringText(StringId::kErrMeasHeaterOpen)}));
    EXPECT_EQ(ErrorTexts(1U << 6), (Lines{StringText(StringId::kErrSemiLayerOpen)}));
    EXPECT_EQ(ErrorTexts(1U << 7), (Lines{kUnknown}));
    EXPECT_EQ(ErrorTexts((1U << 7) | (1U << 9) | (1U << 10) | (1U << 11)),
              (Lines{kUnknown, kUnknown, kUnknown, kUnknown}));
    // Bits 8, 12, 14 and 31 are given highest first, so the expected order can't come from the
    // order of the arguments.
    EXPECT_EQ(ErrorTexts((1U << 31) | (1U << 14) | (1U << 12) | (1U << 8)),
              (Lines{StringText(StringId::kErrTemperatureUnstable),
                     StringText(StringId::kErrConcentrationDivZero),
                     StringText(StringId::kErrHumiditySensor), kUnknown}));
    EXPECT_TRUE(ErrorTexts(0).empty());
}

TEST(ErrorMaskTest, UnitesThePresentErrorTextsOfAllSevenReadings) {
    SensorData data;
    EXPECT_FALSE(AnySensorErrorPresent(data));
    SetError(data.DT, "1");
    SetError(data.DW, "10000000");
    SetError(data.RH, "100");
    data.ST.errorText = "1000";  // not answered in this operation: ignored
    EXPECT_TRUE(AnySensorErrorPresent(data));
    // Bits 0, 7 and 2 come from DT, DW and RH. Had ST been counted, its "1000" would add bit 3.
    EXPECT_EQ(ErrorMask(data), 0b10000101U);
    EXPECT_EQ(ErrorTexts(ErrorMask(data)),
              (Lines{kHeaterOff, StringText(StringId::kErrMeasHeaterOpen), kUnknown}));
}

TEST(ErrorMaskTest, EachOfTheSevenReadingsCounts) {
    SensorData data;
    SetError(data.DT, "1");
    SetError(data.ST, "10");
    SetError(data.TH, "100");
    SetError(data.RP, "1000");
    SetError(data.RH, "10000");
    SetError(data.SH, "100000");
    SetError(data.DW, "1000000");
    // Each reading has a bit of its own, 0 to 6, so one left out shows as a gap in 0x7F.
    EXPECT_EQ(ErrorMask(data), 0x7FU);
}

TEST(ErrorMaskTest, PresentTextsOfZerosGiveAnEmptyList) {
    SensorData data;
    SetError(data.SH, "0000");
    SetError(data.TH, "0");
    // Presence goes by the flag and not by the bits: a text of zeros is present and still gives no
    // lines.
    EXPECT_TRUE(AnySensorErrorPresent(data));
    EXPECT_EQ(ErrorMask(data), 0U);
    EXPECT_TRUE(ErrorTexts(ErrorMask(data)).empty());
}

}  // namespace
