// tarvik-cli calibration-record writes the calibration record from the service history as a
// PDF and a CSV file; the PDF's text is read back with poppler's pdftotext.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "tests/sim/child_process.h"
#include "tests/temp_dir.h"
#include "tests/tools/served_instrument.h"

namespace {

// The serial must match the one that Record passes with --serial, or the client would look for
// another instrument's calibrations.
const InstrumentSeen kInstrument{"TM240017", "TM-2.01.05", 0x20105, "127.0.0.1:502 unit 1"};

// A calibration of C1 and C2 on channel 1, an hour ago, by two technicians with two
// cylinders; the second cylinder had expired and the engineer confirmed it. The instrument has
// no maintenance period set.
void RecordCalibration(const std::filesystem::path& file, int points = 2) {
    // The store is local, so it is destroyed on return, before a test starts the client on the
    // same file.
    HistoryStore store(file, HistoryStore::Mode::Write);
    // A failed ASSERT leaves only this helper; the calling test carries on and fails at its own
    // checks.
    ASSERT_TRUE(store.Writable());
    // An hour back leaves room for the later points, one second apart: 40 points end 39 seconds
    // after the first, still in the past.
    const int64_t now = std::time(nullptr) - 3600;
    // The errors in the record are percentages of the range 0 to 200: 15 found against 0 is +7,50
    // and out of tolerance, 0.2 left is +0,10 and within it.
    CalibrationRow row{.channel = 1,
                       .sensorType = "Elchem",
                       .sensorSerial = "23010101",
                       .point = "C1",
                       .value = "0",
                       .result = "written",
                       .asFound = "15",
                       .asFoundState = "stable",
                       .asLeft = "0.2",
                       .asLeftState = "stable",
                       .analyte = "CO",
                       .units = "ppm",
                       .rangeLow = "0",
                       .rangeHigh = "200",
                       .gas = "CO",
                       .gasConcentration = "0",
                       .gasUnits = "ppm",
                       .cylinder = "Z-0042",
                       .certificate = "П-17",
                       .cylinderExpires = now + 86400 * 30,
                       .technician = "Иванов И. И.",
                       .referenceWarnings = "",
                       .chamberTemperature = "22.5",
                       .chamberHumidity = "45",
                       .maintenanceDays = 0};
    ASSERT_TRUE(store.RecordCalibration(std::nullopt, kInstrument, now, row, "test"));
    // The second row starts as a copy of the first, so the channel, sensor, range and chamber
    // values carry over.
    row.point = "C2";
    row.value = "50";
    // Against 50 this is -3.5, or -1,75 % of 200; the 50.4 left after adjustment is +0,20 %.
    row.asFound = "46.5";
    row.asLeft = "50.4";
    row.gasConcentration = "50";
    row.cylinder = "Б-77031";
    row.certificate = "П-99";
    row.cylinderExpires = now - 86400 * 30;
    row.technician = "Петров П. П.";
    row.referenceWarnings = "срок годности баллона истек";
    // Starts at 1 because C1 is already stored: the default of 2 adds one C2 row, 40 adds 39 of
    // them, each with its own time.
    for (int point = 1; point < points; ++point) {
        ASSERT_TRUE(store.RecordCalibration(std::nullopt, kInstrument, now + point, row, "test"));
    }
}

// The PDF's words in reading order, one space between them: a table's cell may break a text
// over lines.
std::string PdfText(const std::filesystem::path& pdf) {
    // The dash makes pdftotext write to standard output instead of a file.
    const RunResult text = RunToEnd({"pdftotext", pdf.string(), "-"}, kLimit);
    EXPECT_EQ(text.status, 0) << text.output;
    std::string words;
    for (const char c : text.output) {
        // pdftotext ends a page with a form feed; taken as a blank, it keeps words of two pages
        // apart.
        const bool blank = c == ' ' || c == '\n' || c == '\f';
        // A blank is kept only after a word, so "a\n\n b" becomes "a b" and leading blanks vanish.
        // One blank may remain at the end.
        if (!blank || (!words.empty() && words.back() != ' ')) {
            words += blank ? ' ' : c;
        }
    }
    return words;
}

RunResult Record(const std::filesystem::path& history, const std::vector<std::string>& options) {
    std::vector<std::string> args = {TARVIK_CLI_PATH,      "--history", history.string(),
                                     "calibration-record", "--serial",  "TM240017"};
    args.insert(args.end(), options.begin(), options.end());
    return RunToEnd(args, kLimit);
}

TEST(TarvikCliRecord, ThePdfAndCsvNameEachPointsReferenceVerdictsAndConclusion) {
#ifndef TARVIK_CLI_WRITES_PDF
    // The skip returns from the test at once, so nothing below runs in such a build.
    GTEST_SKIP() << "a build without the desktop layers writes no PDF";
#endif
    TempDir dir;
    const auto file = dir / "history.sqlite";
    RecordCalibration(file);
    const auto pdf = dir / "record.pdf";
    const auto csv = dir / "record.csv";
    const RunResult run = Record(file, {"--pdf", pdf.string(), "--csv", csv.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, R"("channel":1,"points":2)")) << run.output;

    const std::string text = PdfText(pdf);
    // The history stores decimal points and the record prints commas. Both points end within
    // tolerance, yet the conclusion is "не годен" because a warning about the reference was
    // confirmed at C2. "не задан" comes from the maintenance period of 0 days.
    for (const std::string part : {"Протокол калибровки № TM240017-",
                                   "Тарвик-М",
                                   "TM240017",
                                   "Иванов И. И.",
                                   "Z-0042",
                                   "П-17",
                                   "Петров П. П.",
                                   "Б-77031",
                                   "П-99",
                                   "срок годности истек",
                                   "22,5 °C, 45 %",
                                   "+7,50",
                                   "вне допуска, отрегулирован",
                                   "46,5",
                                   "-1,75",
                                   "50,4",
                                   "+0,20",
                                   "в допуске",
                                   "не годен: подтверждены предупреждения об эталоне в точке C2",
                                   "не задан",
                                   "Калибровку выполнил",
                                   "стр. 1 из 1"}) {
        EXPECT_TRUE(Contains(text, part)) << part << "\n" << text;
    }
    for (const char* point : {"50.4", "46.5", "22.5"}) {  // one decimal separator
        EXPECT_FALSE(Contains(text, point)) << point << "\n" << text;
    }
    const std::string csvText = FileText(csv);
    // The CSV carries the stored warning word for word, with "баллона", while the PDF is searched
    // for a shorter wording.
    for (const std::string line :
         {";Z-0042;П-17;",
          ";Иванов И. И.;22,5 °C, 45 %;C1;0;15;+7,50;вне допуска, отрегулирован;"
          "0,2;+0,10;в допуске;\r\n",
          ";Петров П. П.;22,5 °C, 45 %;C2;50;46,5;-1,75;в допуске;50,4;+0,20;в допуске;"
          "срок годности баллона истек\r\n",
          "Следующая калибровка;не задан\r\n"}) {
        EXPECT_TRUE(Contains(csvText, line)) << line << "\n" << csvText;
    }
}

// A long day's record runs over pages, each numbered with the count.
TEST(TarvikCliRecord, EveryPageIsNumbered) {
#ifndef TARVIK_CLI_WRITES_PDF
    GTEST_SKIP() << "a build without the desktop layers writes no PDF";
#endif
    TempDir dir;
    const auto file = dir / "history.sqlite";
    RecordCalibration(file, 40);
    const auto pdf = dir / "record.pdf";
    ASSERT_EQ(Record(file, {"--pdf", pdf.string()}).status, 0);
    const std::string text = PdfText(pdf);
    const std::string of = " из ";
    const auto at = text.find(of);
    ASSERT_NE(at, std::string::npos) << text;
    const size_t from = at + of.size();
    // The digits after the first " из " are the page count. If the text ended with them, npos
    // minus from would still be a huge length, which substr cuts to what is left.
    const std::string pages = text.substr(from, text.find_first_not_of("0123456789", from) - from);
    // Checked before std::stoi, which throws on an empty string.
    ASSERT_FALSE(pages.empty()) << text;
    // With a single page the loop would prove nothing about numbering across pages.
    ASSERT_GT(std::stoi(pages), 1) << text;
    for (int page = 1; page <= std::stoi(pages); ++page) {
        const std::string label = "стр. " + std::to_string(page) + " из " + pages;
        EXPECT_TRUE(Contains(text, label)) << label;
    }
}

TEST(TarvikCliRecord, ARecordThatCannotBeWrittenKeepsTheOldFileAndSaysSo) {
    TempDir dir;
    const auto file = dir / "history.sqlite";
    RecordCalibration(file);
    // The folder "no" does not exist, so this write fails for root too and can be tested before
    // the skip below.
    const RunResult missing = Record(file, {"--pdf", (dir / "no" / "record.pdf").string()});
    EXPECT_EQ(missing.status, 1) << missing.output;
    EXPECT_TRUE(Contains(missing.output, R"("written":false)")) << missing.output;
    EXPECT_TRUE(Contains(missing.output, "прежний файл не изменен")) << missing.output;
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into a read-only folder";
    }
    const auto folder = dir / "kept";
    std::filesystem::create_directory(folder);
    {
        // The inner scope closes the stream, so the old text is on disk before the client runs.
        std::ofstream old(folder / "record.pdf");
        old << "old record";
    }
    // The folder loses write permission but the file in it keeps its own, so a client that wrote
    // straight over the old record would succeed and fail the checks below.
    std::filesystem::permissions(
        folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const RunResult kept = Record(file, {"--pdf", (folder / "record.pdf").string()});
    // Restored before the checks, so that the folder can be deleted afterwards whatever they find.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_EQ(kept.status, 1) << kept.output;
    EXPECT_EQ(FileText(folder / "record.pdf"), "old record");
}

TEST(TarvikCliRecord, NoCalibrationGivesNoRecord) {
    TempDir dir;
    const auto file = dir / "history.sqlite";
    RecordCalibration(file);
    // Only channel 1 has calibrations. Channel 2 is a valid request with nothing to record, which
    // gives status 1 and no file; channel 9 gives status 2.
    const RunResult run = Record(file, {"--channel", "2", "--csv", (dir / "r.csv").string()});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "r.csv"));
    const RunResult bad = Record(file, {"--channel", "9", "--csv", (dir / "r.csv").string()});
    EXPECT_EQ(bad.status, 2) << bad.output;
}

}  // namespace
