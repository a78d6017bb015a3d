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

const InstrumentSeen kInstrument{"TM240017", "TM-2.01.05", 0x20105, "127.0.0.1:502 unit 1"};

// A calibration of C1 and C2 on channel 1, an hour ago.
void RecordCalibration(const std::filesystem::path& file) {
    HistoryStore store(file, HistoryStore::Mode::Write);
    ASSERT_TRUE(store.Writable());
    const int64_t now = std::time(nullptr) - 3600;
    CalibrationRow row{.channel = 1,
                       .sensorType = "Elchem",
                       .sensorSerial = "23010101",
                       .point = "C1",
                       .value = "0",
                       .result = "written",
                       .asFound = "1.5",
                       .asFoundState = "stable",
                       .asLeft = "0.2",
                       .asLeftState = "stable",
                       .analyte = "CO",
                       .units = "ppm",
                       .rangeLow = "0",
                       .rangeHigh = "200",
                       .gas = "CO 50 ppm",
                       .cylinder = "Б-77031",
                       .cylinderExpires = now + 86400 * 30,
                       .technician = "Петров П. П.",
                       .maintenanceDays = 90};
    ASSERT_TRUE(store.RecordCalibration(std::nullopt, kInstrument, now, row, "test"));
    row.point = "C2";
    row.value = "50";
    row.asFound = "47.25";
    row.asLeft = "50.4";
    ASSERT_TRUE(store.RecordCalibration(std::nullopt, kInstrument, now + 60, row, "test"));
}

RunResult Record(const std::filesystem::path& history, const std::vector<std::string>& options) {
    std::vector<std::string> args = {TARVIK_CLI_PATH,      "--history", history.string(),
                                     "calibration-record", "--serial",  "TM240017"};
    args.insert(args.end(), options.begin(), options.end());
    return RunToEnd(args, kLimit);
}

TEST(TarvikCliRecord, ThePdfAndCsvHoldTheInstrumentReadingsCylinderAndNextDue) {
#ifndef TARVIK_CLI_WRITES_PDF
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

    const RunResult text = RunToEnd({"pdftotext", pdf.string(), "-"}, kLimit);
    ASSERT_EQ(text.status, 0) << text.output;
    const std::string due = [] {
        const std::time_t time = std::time(nullptr) - 3600 + 60 + 90 * 86400;
        char day[16];
        std::strftime(day, sizeof day, "%d.%m.%Y", std::localtime(&time));
        return std::string(day);
    }();
    for (const std::string& part :
         {std::string("Протокол калибровки"), std::string("TM240017"), std::string("Б-77031"),
          std::string("47.25"), std::string("50.4"), std::string("+0.20"), std::string("годен"),
          // the table's last column is whole: as wide as its heading, not cut at the margin
          std::string("Результат"), std::string("Петров П. П."),
          std::string("Следующая калибровка"), due}) {
        EXPECT_TRUE(Contains(text.output, part)) << part << "\n" << text.output;
    }
    const std::string csvText = FileText(csv);
    EXPECT_TRUE(Contains(csvText, ";C2;50;47.25;50.4;+0.20;годен\r\n")) << csvText;
    EXPECT_TRUE(Contains(csvText, "Следующая калибровка;" + due + "\r\n")) << csvText;
}

TEST(TarvikCliRecord, ARecordThatCannotBeWrittenKeepsTheOldFileAndSaysSo) {
    TempDir dir;
    const auto file = dir / "history.sqlite";
    RecordCalibration(file);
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
        std::ofstream old(folder / "record.pdf");
        old << "old record";
    }
    std::filesystem::permissions(
        folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const RunResult kept = Record(file, {"--pdf", (folder / "record.pdf").string()});
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_EQ(kept.status, 1) << kept.output;
    EXPECT_EQ(FileText(folder / "record.pdf"), "old record");
}

TEST(TarvikCliRecord, NoCalibrationGivesNoRecord) {
    TempDir dir;
    const auto file = dir / "history.sqlite";
    RecordCalibration(file);
    const RunResult run = Record(file, {"--channel", "2", "--csv", (dir / "r.csv").string()});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "r.csv"));
    const RunResult bad = Record(file, {"--channel", "9", "--csv", (dir / "r.csv").string()});
    EXPECT_EQ(bad.status, 2) << bad.output;
}

}  // namespace
