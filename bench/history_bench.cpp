// The service history under load, on a file in a temporary folder:
// - archiving a full measurement journal (15 999 records of a 16 000-record ring, as a read
//   brings them): the time the caller spends handing them over, and the time until the
//   writer's thread has them committed;
// - opening "История обслуживания" on a file of 1 000 000 change rows of one instrument:
//   the time from making the window to its first paint, the changes list loaded lazily.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/release/bench/bench_history [RUNS]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "device/journal_ring.h"
#include "history/history_store.h"
#include "history/history_writer.h"
#include "history/journal_archive.h"
#include "pages/history/history_dialog.h"
#include "platform/fonts.h"
#include "sim/journal_records.h"

namespace {

constexpr uint32_t kMeasurementRecords = 15'999;
constexpr int64_t kChangeRows = 1'000'000;
constexpr int64_t kRowsPerTransaction = 50'000;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The ring a full read of the simulated measurement journal leaves, newest first.
JournalRing FullMeasurementRing() {
    JournalRing ring(kMeasurementRecordBytes);
    for (uint32_t position = kMeasurementRecords; position-- > 0;) {
        const auto record = sim::JournalRecord(sim::Journal::Measurements, position);
        ring.records.insert(ring.records.end(), record.begin(), record.end());
    }
    return ring;
}

void BenchArchive(const QTemporaryDir& dir, int runs) {
    const JournalRing ring = FullMeasurementRing();
    for (int run = 0; run < runs; ++run) {
        const std::string file =
            dir.filePath(QStringLiteral("archive-%1.sqlite").arg(run)).toStdString();
        HistoryWriter writer(file);
        writer.BeginSession("bench", "bench");
        writer.Flush();  // the file made and its schema in place, as at the tool's start
        const InstrumentSeen instrument{"TM240017", "TM-2.01.05", 0x20105, "bench"};
        const auto start = Clock::now();
        writer.ArchiveJournal(instrument, HistoryJournal::Measurements, ArchivedRecords(ring));
        const auto handedOver = Clock::now();
        writer.Flush();
        const auto written = Clock::now();
        std::printf("archive %u records: caller %.2f ms, committed after %.1f ms\n",
                    kMeasurementRecords, Ms(handedOver - start), Ms(written - start));
    }
}

std::string MillionChanges(const QTemporaryDir& dir) {
    const std::string file = dir.filePath("changes.sqlite").toStdString();
    HistoryStore store(file, HistoryStore::Mode::Write);
    const InstrumentSeen instrument{"TM240017", "TM-2.01.05", 0x20105, "bench"};
    std::vector<ChangeRow> rows(static_cast<size_t>(kRowsPerTransaction),
                                ChangeRow{std::nullopt, "standard-period", "10", "20", "written"});
    for (int64_t done = 0; done < kChangeRows; done += kRowsPerTransaction) {
        if (!store.RecordChanges(std::nullopt, instrument, done, rows, "bench")) {
            std::fprintf(stderr, "cannot fill %s\n", file.c_str());
            std::exit(1);
        }
    }
    return file;
}

void BenchDialog(const QTemporaryDir& dir, int runs) {
    const auto fillStart = Clock::now();
    const std::string file = MillionChanges(dir);
    std::printf("file of %lld change rows made in %.0f ms\n", static_cast<long long>(kChangeRows),
                Ms(Clock::now() - fillStart));
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        HistoryDialog dialog(nullptr, std::filesystem::path(file), std::nullopt);
        dialog.Create();
        dialog.show();
        const QPixmap painted = dialog.grab();  // paints the window and every list in it
        std::printf("dialog on %lld change rows: first paint after %lld ms (%dx%d)\n",
                    static_cast<long long>(kChangeRows), static_cast<long long>(timer.elapsed()),
                    painted.width(), painted.height());
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    InstallFontSubstitutes();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return 1;
    }
    BenchArchive(dir, runs);
    BenchDialog(dir, runs);
    return 0;
}
