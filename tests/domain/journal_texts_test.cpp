/*
 * Checks the texts and CSV files made from raw journal records, with each test comparing the exact
 * output. Events are four words (time, code and two data words), and the code decides how the data
 * words are read. Measurements pack several channel values into one record. They are followed from
 * a single cell, through lines joined from neighbouring records, to the finished CSV. Bits, Record
 * and SecondHalf build the packed input, and CsvLines takes the output apart again.
 */
#include "domain/journal_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

namespace {

// The word in a value slot that holds no measurement. Read as a float it is a NaN, so Bits of an
// ordinary number cannot collide with it.
constexpr uint32_t kNoValue = 0xFFFFFFFF;
// Noon in UTC: the expected texts hold only when no local time zone is applied.
constexpr uint32_t kTime = 1709640000;  // 2024.03.05 12:00:00

// Journal words carry floats as their raw bits, not as converted numbers: 12.5F becomes
// 0x41480000, not 12.
uint32_t Bits(float value) {
    return std::bit_cast<uint32_t>(value);
}

TEST(EventText, EachCodeAndSubCodeGivesItsText) {
    struct Case {
        uint32_t code;
        // A channel counted from zero, a sub code under 4096, or a channel in the low byte with a
        // selector in the top byte.
        uint32_t first;
        // The argument of the first word: a state, a unit code, a number, a time or the bits of a
        // float.
        uint32_t second;
        const char* text;
    };
    // Codes are compared whole and not tested as bits, so 3 gives "?" although 1 and 2 are both
    // codes. In 0x01000003 the low byte 3 is channel 4 and the top byte 1 is point C2. 0x00000105
    // still means channel 6, so the bits above the low byte must not reach the channel number. A
    // maintenance period turns into whole months from 30 days on: 45 / 30 gives 1, while 29 stays
    // in days. Under 4096 the sub codes 13 and 18 give an empty text, not "?".
    const Case cases[] = {
        {1, 0, 0, "Питание включено"},
        {1, 0, 1, "Выполнен перезапуск прибора"},
        {4, 1, 0, "Измерение запущено"},
        {8, 0, 0, "Усреднение завершено"},
        {16, 2, 1, "Канал 3 неисправен"},
        {32, 7, 0, "Канал 8 выключен"},
        {64, 0x01000003, Bits(12.5F),
         "Выполнена калибровка канала 4 в точке C2, значение 12.500000"},
        {64, 0x00000000, Bits(-0.25F),
         "Выполнена калибровка канала 1 в точке C1, значение -0.250000"},
        {128, 0x03000001, Bits(20.0F),
         "В канале 2 установлено значение порога 1 вверх, значение 20.000000"},
        {128, 0x02000001, Bits(40.0F),
         "В канале 2 установлено значение порога 2 вверх, значение 40.000000"},
        {128, 0x04000005, Bits(5.0F),
         "В канале 6 установлено значение порога 1 вниз, значение 5.000000"},
        {128, 0x00000105, Bits(2.5F),
         "В канале 6 установлено значение порога 2 вниз, значение 2.500000"},
        {256, 1, 4, "Изменены единицы отображения канала 2 на %НКПР"},
        {256, 1, 9, "Изменены единицы отображения канала 2 на ?"},
        {512, 0, 0, "Выключена автокалибровка канала 1"},
        {8192, 1, 0, "Низкий заряд батареи"},
        {16384, 6, 1, "В канале 7 установлен стандартный цикл опроса"},
        {32768, 2, 0, "В канале 3 выполнен сброс к заводским настройкам"},
        {4096, 0, 1, "Автокалибровка при запуске включена"},
        {4096, 1, 0, "Установлены измерения по требованию"},
        {4096, 3, 0, "Выключение индикатора не производится"},
        {4096, 3, 5, "Выключение индикатора через 5 минут"},
        {4096, 11, 19200, "Установлена скорость обмена по MODBUS 19200 bps"},
        {4096, 15, 45, "Установлен период техобслуживания 1 мес."},
        {4096, 15, 30, "Установлен период техобслуживания 1 мес."},
        {4096, 15, 29, "Установлен период техобслуживания 29 дн."},
        {4096, 16, kTime, "Установлена дата последнего техобслуживания: 05.03.2024"},
        {4096, 17, 20, "Установлено значение низкого заряда батареи: 20%"},
        {4096, 13, 1, ""},
        {4096, 18, 1, ""},
        {3, 0, 0, "?"},
        {0, 0, 0, "?"},
        {65536, 0, 0, "?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EventText({kTime, c.code, c.first, c.second}), c.text)
            << c.code << " " << c.first << " " << c.second;
    }
}

TEST(EventText, PowerOffShowsTheTimeOfItsFirstWord) {
    // For code 2 the time shown comes from the first data word: 3661 seconds are 1 h 1 min 1 s, so
    // noon becomes 10:58:59. Code 1 carries the same word but keeps the record's own time.
    EXPECT_EQ(EventTimeText({kTime, 2, kTime - 3661, 0}), "2024.03.05 10:58:59");
    EXPECT_EQ(EventTimeText({kTime, 1, kTime - 3661, 0}), "2024.03.05 12:00:00");
}

TEST(ThresholdMarks, LowerThresholdMarksReplaceUpperOnes) {
    struct Case {
        uint32_t flags;
        const char* marks;
    };
    // The highest set bit decides, and just one mark is shown. 0b0110 has upper threshold 2 and
    // lower threshold 1 set and gives the lower mark, because bits 2 and 3 outrank bits 0 and 1.
    const Case cases[] = {
        {0b0000, ""},       {0b0001, "П1"},     {0b0010, "П2"},
        {0b0011, "П2"},     {0b0101, "П1(вн)"}, {0b0100, "П1(вн)"},
        {0b1000, "П2(вн)"}, {0b1101, "П2(вн)"}, {0b0110, "П1(вн)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThresholdMarks(c.flags), c.marks) << c.flags;
    }
}

// Channels 3..7: 1.5 ppm, no value, 250 mg/m3 over threshold 1, 0.5 with unit code 7 over
// lower threshold 1, 12 %НКПР.
JournalMeasurement SecondHalf() {
    // The top byte of the layout is the first channel counted from zero, so 2 means channel 3.
    // Below it each value has a four-bit unit code, with the first value in the lowest bits: 3 is
    // ppm, 1 is мг/м3 and 4 is %НКПР. The flags use the same four-bit steps, so the shift by 12
    // belongs to the fourth value. The shift by 4 marks the value that is missing.
    return {.time = kTime,
            .values = {Bits(1.5F), kNoValue, Bits(250.0F), Bits(0.5F), Bits(12.0F)},
            .layout = 2U << 24 | 4U << 16 | 7U << 12 | 1U << 8 | 0U << 4 | 3U,
            .flags = 0b0101U << 12 | 0b0001U << 8 | 0b0001U << 4};
}

TEST(MeasurementCell, ValueUnitAndMarksByRule) {
    struct Case {
        size_t channel;
        const char* value;
        const char* marked;
        const char* onlyMarked;
    };
    // Channels count from zero here. Value leaves the marks out, Marked appends them, and
    // OnlyMarked empties a cell that has no mark, as for 1.50 ppm.
    const Case cases[] = {
        {2, "1.50 ppm", "1.50 ppm", ""},
        {3, "", "", ""},  // no value: its flag does not matter
        {4, "250 мг/м3", "250 мг/м3 П1", "250 мг/м3 П1"},
        {5, "0.500 ?", "0.500 ? П1(вн)", "0.500 ? П1(вн)"},
        {6, "12.0 %НКПР", "12.0 %НКПР", ""},
    };
    const JournalMeasurement record = SecondHalf();
    for (const Case& c : cases) {
        EXPECT_EQ(MeasurementCell(record, c.channel, CellRule::Value), c.value) << c.channel;
        EXPECT_EQ(MeasurementCell(record, c.channel, CellRule::Marked), c.marked) << c.channel;
        EXPECT_EQ(MeasurementCell(record, c.channel, CellRule::OnlyMarked), c.onlyMarked)
            << c.channel;
    }
    // The record covers channels 2 to 6. Outside them there is no cell at all, which differs from
    // the empty text of channel 3, whose slot exists but holds no value. Joining records into
    // lines depends on this difference.
    for (const size_t outside : {0, 1, 7}) {
        EXPECT_FALSE(MeasurementCell(record, outside, CellRule::Marked)) << outside;
    }
}

JournalMeasurement Record(uint32_t time, uint32_t firstChannel, float base) {
    // The low bits of the layout stay zero, so every value has unit code 0, shown as %об.
    JournalMeasurement record{.time = time, .values = {}, .layout = firstChannel << 24, .flags = 0};
    for (size_t k = 0; k < kValuesPerRecord; ++k) {
        // Slots past the last channel are left without a value: starting at 5 with base 60 gives
        // 60, 61 and 62 for channels 6 to 8, then two empty slots.
        record.values[k] =
            firstChannel + k < kJournalChannels ? Bits(base + static_cast<float>(k)) : kNoValue;
    }
    return record;
}

TEST(MeasurementLines, OnlyConsecutiveRecordsOfOneTimeShareALine) {
    const JournalMeasurement records[] = {
        Record(kTime, 5, 60),      Record(kTime, 0, 10),        // one time: channels 6-8, then 1-5
        Record(kTime - 60, 0, 20), Record(kTime - 120, 5, 30),  // two times
        Record(kTime - 60, 5, 40),                              // the first of these again
    };
    // Five records make four lines. The first two share a time and are joined although the later
    // channels come first. The last has the time of the third, but another time lies between them,
    // so it opens a new line.
    const auto lines = MeasurementLines(records, CellRule::Value);
    ASSERT_EQ(lines.size(), 4U);
    const std::array<const char*, kJournalChannels> whole = {"10.0 %об.", "11.0 %об.", "12.0 %об.",
                                                             "13.0 %об.", "14.0 %об.", "60.0 %об.",
                                                             "61.0 %об.", "62.0 %об."};
    for (size_t channel = 0; channel < kJournalChannels; ++channel) {
        EXPECT_EQ(lines[0].cells[channel], whole[channel]) << channel;
    }
    // The field first is the index of the record that opened the line. It jumps from 0 to 2
    // because the first line used up two records.
    EXPECT_EQ(lines[0].first, 0U);
    EXPECT_EQ(lines[1].time, kTime - 60);
    EXPECT_EQ(lines[1].first, 2U);
    // The half that no record supplied stays absent and is not filled from the other line of the
    // same time.
    EXPECT_FALSE(lines[1].cells[5]);
    EXPECT_EQ(lines[2].first, 3U);
    EXPECT_EQ(lines[3].time, kTime - 60);
    EXPECT_EQ(lines[3].first, 4U);
    EXPECT_FALSE(lines[3].cells[0]);
    EXPECT_EQ(lines[3].cells[5], "40.0 %об.");
}

std::vector<std::string> CsvLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    // The condition both finds the next line end and stores it, and the step skips its two
    // characters. "a\r\nb\r\n" moves the position 0, 3, 6 and gives two lines.
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        lines.push_back(text.substr(at, end - at));
    }
    // Text after the last line end would otherwise be dropped silently, so the position must have
    // reached the end of the text.
    EXPECT_EQ(at, text.size()) << "text after the last line end";
    return lines;
}

TEST(MeasurementJournalCsv, HeaderAndNineFieldsOnEveryLine) {
    const JournalMeasurement records[] = {Record(kTime, 5, 60), Record(kTime, 0, 10),
                                          Record(kTime - 60, 3, 20), SecondHalf()};
    const std::string text = MeasurementJournalCsv(records, CellRule::Marked);
    // The file starts with the three-byte UTF-8 mark. It is asserted first because the next line
    // cuts off three bytes without looking at them.
    ASSERT_TRUE(text.starts_with("\xEF\xBB\xBF"));
    const auto lines = CsvLines(text.substr(3));
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_EQ(lines[0],
              "Дата/время;Канал 1;Канал 2;Канал 3;Канал 4;Канал 5;Канал 6;Канал 7;Канал 8");
    // The two halves come in the order 6-8, 1-5, yet the fields follow the channel order.
    EXPECT_EQ(lines[1],
              "2024.03.05 12:00:00;10.0 %об.;11.0 %об.;12.0 %об.;13.0 %об.;14.0 %об.;"
              "60.0 %об.;61.0 %об.;62.0 %об.");
    // A record that starts at channel 4 leaves three empty fields before its values, so the
    // columns stay in place.
    EXPECT_EQ(lines[2], "2024.03.05 11:59:00;;;;20.0 %об.;21.0 %об.;22.0 %об.;23.0 %об.;24.0 %об.");
    EXPECT_EQ(lines[3], "2024.03.05 12:00:00;;;1.50 ppm;;250 мг/м3 П1;0.500 ? П1(вн);12.0 %НКПР;");
    // Eight separators make nine fields, so a row with missing channels must still write all of
    // them.
    for (const std::string& line : lines) {
        EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 8) << line;
    }
}

TEST(EventJournalCsv, OneLinePerEventInTheOrderGiven) {
    // The first event has an empty text and must still give a row. The second is a power-off, so
    // its row shows 11:59:00 from its first data word and not its own time.
    const JournalEvent events[] = {{kTime, 4096, 13, 0}, {kTime, 2, kTime - 60, 0}};
    EXPECT_EQ(EventJournalCsv(events),
              "\xEF\xBB\xBF"
              "Дата/время;Событие\r\n"
              "2024.03.05 12:00:00;\r\n"
              "2024.03.05 11:59:00;Питание выключено\r\n");
}

// A file of a journal read in part says so in its first field, and only there; the rest of
// the file is the file of the records it holds.
TEST(JournalCsv, AJournalReadInPartIsMarkedInTheFirstField) {
    const JournalEvent events[] = {{kTime, 2, kTime - 60, 0}};
    const JournalMeasurement records[] = {Record(kTime, 0, 10)};
    // 455 records were read out of 15999.
    const JournalPart part{455, 15999};
    // Each pair is the same journal written whole and in part, so the two can differ only by the
    // mark.
    const std::pair<std::string, std::string> files[] = {
        {EventJournalCsv(events), EventJournalCsv(events, part)},
        {MeasurementJournalCsv(records, CellRule::Marked),
         MeasurementJournalCsv(records, CellRule::Marked, part)},
    };
    const std::string title = "Дата/время (Чтение прервано: 455 из 15 999)";
    for (const auto& [whole, partial] : files) {
        const auto wholeLines = CsvLines(whole.substr(3));
        const auto partialLines = CsvLines(partial.substr(3));
        // The sizes must match before the rows are compared, because std::equal reads as many rows
        // from the partial file as the whole one has.
        ASSERT_EQ(partialLines.size(), wholeLines.size());
        // Only the first header field is exchanged; what follows it in the whole file's header is
        // expected unchanged.
        EXPECT_EQ(partialLines[0], title + wholeLines[0].substr(std::string("Дата/время").size()));
        EXPECT_TRUE(std::equal(wholeLines.begin() + 1, wholeLines.end(), partialLines.begin() + 1));
    }
    EXPECT_EQ(JournalFileTimeTitle(part), title);
}

TEST(JournalCsv, PartialFileNamesKeepTheirExtension) {
    // The suffix goes before the last dot, so an earlier dot in the name is left alone. A name
    // without a dot gets it at the end.
    const std::pair<const char*, const char*> names[] = {
        {"evjournal.csv", "evjournal-partial.csv"},
        {"me.journal.csv", "me.journal-partial.csv"},
        {"journal", "journal-partial"},
    };
    for (const auto& [name, partial] : names) {
        EXPECT_EQ(PartialFileName(name), partial);
    }
}

}  // namespace
