/*
 * Checks the lookup of program texts by number and the filling of their placeholders. StringText
 * returns the stored text as it is, and FillText puts numbers into it, grouping long ones for
 * reading.
 */
#include "resources/string_table.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTable, TextsAreFoundByTheirNumbers) {
    // The placeholders come back unfilled; the caller has to format them.
    EXPECT_EQ(StringText(StringId::kVersionText), "версия %d.%02d");
    EXPECT_EQ(StringText(static_cast<StringId>(143)), "Внимание!");
    EXPECT_EQ(StringText(StringId::kPortNotConfigured),
              "В настройках не задан порт обмена.\nОпрос прибора невозможен.");
    EXPECT_EQ(StringText(StringId::kErrSemiLayerOpen),
              "Слишком высокое сопротивление полупроводникового слоя  (обрыв)");
    EXPECT_EQ(StringText(StringId::kEventDisplayUnitChanged),
              "Изменены единицы отображения канала %u на ");
    EXPECT_EQ(StringText(static_cast<StringId>(411)), "Значение низкого заряда (%)");
}

TEST(StringTable, NumbersWithoutATextGiveNothing) {
    // The numbers include 0, gaps between used numbers, and 412, just after the last text checked
    // above. Each gives an empty text and not an error.
    for (int id : {0, 129, 150, 255, 412, 65535}) {
        EXPECT_EQ(StringText(static_cast<StringId>(id)), "") << id;
    }
}

// Counts of records are spaced in groups of three once they have more than four digits.
TEST(StringTable, GroupedPlaceholdersSpaceLongNumbers) {
    struct Case {
        uint32_t read;
        uint32_t total;
        const char* text;
    };
    // 2999 has four digits and stays together, while 15999 becomes "15 999". The last total is the
    // largest 32-bit unsigned number.
    const Case cases[] = {
        {455, 15999, "Чтение прервано: 455 из 15 999"},
        {0, 2999, "Чтение прервано: 0 из 2999"},
        {100000, 4294967295u, "Чтение прервано: 100 000 из 4 294 967 295"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FillText(StringId::kJournalReadInterrupted, {c.read, c.total}), c.text);
    }
    // With fewer numbers than placeholders, the unfilled one disappears and the text around it
    // stays.
    EXPECT_EQ(FillText(StringId::kJournalReadInterrupted, {uint32_t{7}}), "Чтение прервано: 7 из ");
}

}  // namespace
