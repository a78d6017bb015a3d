#include "resources/string_table.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTable, TextsAreFoundByTheirNumbers) {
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
    for (int id : {0, 129, 150, 255, 412, 65535}) {
        EXPECT_EQ(StringText(static_cast<StringId>(id)), "") << id;
    }
}

}  // namespace
