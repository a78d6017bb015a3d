// The grid kit with a journal's worth of rows: 20 000 rows of 9 columns inserted with
// drawing suspended, then scrolled through page by page with every page painted. Reports
// the times and the process's peak resident memory before and after.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/fonts.h"
#include "platform/grid_list_ctrl.h"

namespace {

constexpr int kRows = 20000;
constexpr int kColumns = 9;

// The peak is a high-water mark that never falls, so a later reading includes all earlier use.
// Linux gives it in KiB.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void Fill(GridListCtrl& grid) {
    grid.SetRedraw(false);
    for (int row = 0; row < kRows; ++row) {
        const int inserted = grid.InsertItem(row);
        // Row 61 gives 2024.03.06 12:01:00. The texts repeat every 420 rows, so the later sort
        // meets many equal keys.
        grid.SetItemText(inserted, 1,
                         QStringLiteral("2024.03.%1 12:%2:00")
                             .arg(1 + row % 28, 2, 10, QLatin1Char('0'))
                             .arg(row % 60, 2, 10, QLatin1Char('0')));
        for (int column = 2; column <= kColumns; ++column) {
            grid.SetItemText(inserted, column,
                             QStringLiteral("%1 ppm").arg(row * 0.01 + column, 0, 'f', 2));
        }
        grid.SetItemData(inserted, row);
    }
    grid.SetRedraw(true);
}

// Pages through the whole grid, painting each page; the number of pages.
int ScrollThrough(GridListCtrl& grid) {
    QScrollBar* bar = grid.verticalScrollBar();
    // At least 1, because a page step of 0 would keep the loop from ending.
    const int step = std::max(1, bar->pageStep());
    int pages = 0;
    for (int value = 0; value <= bar->maximum(); value += step) {
        bar->setValue(value);
        // repaint() paints at once, while update() could merge several pages into one paint.
        grid.viewport()->repaint();
        ++pages;
    }
    return pages;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication, which reads it when constructed; the final 0 keeps a platform
    // already chosen in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    InstallFontSubstitutes();
    // Taken once Qt and the fonts are set up, so their memory counts towards the base.
    const long baseKb = PeakKilobytes();

    auto grid = std::make_unique<GridListCtrl>();
    grid->resize(900, 600);
    grid->InsertColumn("Дата/время", 200, std::make_shared<GridColumnTraitText>());
    // Column numbers start at 1 with the date, so column 2 carries channel 1 and column 9 channel
    // 8.
    for (int column = 2; column <= kColumns; ++column) {
        grid->InsertColumn(QStringLiteral("Канал %1").arg(column - 1), 80,
                           std::make_shared<GridColumnTraitText>());
    }
    grid->SetSortable(1, true);
    grid->show();
    // Handles the pending show and layout events before the clock starts, which keeps them out of
    // the insert time.
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    Fill(*grid);
    // Still inside the timed span, so work the fill leaves in the event queue counts as insert
    // time.
    QApplication::processEvents();
    const qint64 insertMs = clock.elapsed();

    clock.restart();
    const int pages = ScrollThrough(*grid);
    const qint64 scrollMs = clock.elapsed();

    clock.restart();
    grid->SortBy(1);
    // The sort time includes painting the visible rows in their new order.
    grid->viewport()->repaint();
    const qint64 sortMs = clock.elapsed();

    std::printf("rows %d x columns %d\n", grid->ItemCount(), kColumns);
    std::printf("insert with drawing suspended: %lld ms\n", static_cast<long long>(insertMs));
    std::printf("scroll through %d pages, each painted: %lld ms (%.2f ms a page)\n", pages,
                static_cast<long long>(scrollMs), pages > 0 ? double(scrollMs) / pages : 0.0);
    std::printf("sort by the date column: %lld ms\n", static_cast<long long>(sortMs));
    // The second peak is read here, after scrolling and sorting, so it covers those too.
    std::printf("peak resident memory: %ld KiB before the grid, %ld KiB after\n", baseKb,
                PeakKilobytes());
    return 0;
}
