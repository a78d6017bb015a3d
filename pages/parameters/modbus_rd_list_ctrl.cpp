/*
 * Shows the firmware version, the journal record counts and a running clock in a read-only list.
 * Fill stores the clock with the moment it was read but does not draw it; RefreshClock does that
 * and has to be called after Fill or Clear, and then periodically.
 */
#include "pages/parameters/modbus_rd_list_ctrl.h"

#include "device/journal_ring.h"
#include "domain/date_time.h"

namespace {

constexpr int kVersionRow = 1;
constexpr int kFirstJournalRow = 2;  // events, measurements, averages
constexpr int kJournals = 3;
// Follows the journal rows (2 + 3 = 5); these constants must match the order of kRows.
constexpr int kClockRow = 5;

constexpr StringId kRows[] = {StringId::kRowDeviceParametersRead, StringId::kRowDeviceFirmware,
                              StringId::kRowEventRecords,         StringId::kRowMeasurementRecords,
                              StringId::kRowAveragingRecords,     StringId::kRowDeviceTime};

}  // namespace

void ModbusRdListCtrl::Build() {
    BuildRows(kRows);
}

void ModbusRdListCtrl::Fill(const DeviceData& read) {
    Clear();
    if (read.versionTextValid) {
        SetValue(kVersionRow, read.versionText);
    }
    if (read.journalDescriptorsValid) {
        for (int journal = 0; journal < kJournals; ++journal) {
            // Each journal takes three consecutive words, so journal 1 uses words 3 to 5.
            const auto* words = &read.journalDescriptors[static_cast<size_t>(3 * journal)];
            if (!JournalDescriptorsUsable(words[0], words[1], words[2])) {
                continue;  // a damaged descriptor has no count to show
            }
            SetValue(kFirstJournalRow + journal,
                     std::to_string(JournalRecordCount(words[0], words[1], words[2])));
        }
    }
    clock_ = read.clock;
    clockReadAt_ = read.clockReadAt;
    clockValid_ = read.clockValid;
}

void ModbusRdListCtrl::Clear() {
    clockValid_ = false;
    InfoListCtrl::Clear();
}

void ModbusRdListCtrl::RefreshClock(uint32_t now) {
    // With a clock of 1000 read at 5000, a now of 5007 shows 1007. The 64-bit difference may be
    // negative: a workstation clock set back to 4998 gives 998 instead of wrapping.
    SetValue(kClockRow, clockValid_ ? FormatSeconds(int64_t{clock_} + (int64_t{now} - clockReadAt_),
                                                    "%d.%m.%y %H:%M:%S")
                                    : std::string());
}
