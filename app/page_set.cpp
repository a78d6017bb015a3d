/*
 * Makes the tab page of a given kind: a maker stored in the set comes first, and a kind whose
 * maker is empty gets a plain TabPage on its own layout.
 */
#include "app/page_set.h"

#include "resources/dialogs/main_layout.h"

namespace {

const DialogTemplate& LayoutOf(PageKind kind) {
    switch (kind) {
        case PageKind::Measurement:
            return kMeasurementPageTemplate;
        case PageKind::Sensor:
            return kSensorPageTemplate;
        case PageKind::Terminal:
            return kTerminalPageTemplate;
        case PageKind::Modbus:
            return kModbusPageTemplate;
        case PageKind::Calibration:
            return kCalibrationPageTemplate;
        case PageKind::EventJournal:
            return kEventJournalPageTemplate;
        case PageKind::MeJournal:
            return kMeJournalPageTemplate;
        // The last kind leaves the switch, so the function returns a layout on every path.
        case PageKind::AvJournal:
            break;
    }
    return kAvJournalPageTemplate;
}

}  // namespace

std::unique_ptr<TabPage> PageSet::Make(PageKind kind, QWidget* parent) const {
    // The kind's numeric value is the index, 0 to 7 for the eight kinds.
    const PageMaker& maker = makers[static_cast<size_t>(kind)];
    if (maker) {
        return maker(parent);
    }
    return std::make_unique<TabPage>(LayoutOf(kind), parent);
}
