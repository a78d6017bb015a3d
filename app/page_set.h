#pragma once

#include <array>
#include <functional>
#include <memory>

#include "app/tab_page.h"

// The page classes of the main window's tabs.
enum class PageKind {
    Measurement,   // MeasurementDialog
    Sensor,        // SensorDialog
    Terminal,      // TerminalDialog
    Modbus,        // ModbusDialog
    Calibration,   // CalibrationDialog
    EventJournal,  // JournalDialog
    MeJournal,     // MeJournalDialog
    AvJournal,     // AvJournalDialog
};
inline constexpr size_t kPageKinds = 8;

using PageMaker = std::function<std::unique_ptr<TabPage>(QWidget* parent)>;

// How each page is made. A kind without a maker becomes a page of its own dialog layout
// with no work of its own.
struct PageSet {
    std::array<PageMaker, kPageKinds> makers;
    // Runs the service history window modally; none where the pages do not offer it.
    std::function<void(QWidget* parent)> runHistory;

    void Set(PageKind kind, PageMaker maker) {
        makers[static_cast<size_t>(kind)] = std::move(maker);
    }
    std::unique_ptr<TabPage> Make(PageKind kind, QWidget* parent) const;
};
