/*
 * Fills the read-only grid with a sensor's type, firmware, two calibration points and the
 * resolution computed from them. Entries that were not read become empty texts, and Fill sets
 * every value row, so nothing of the previous sensor remains.
 */
#include "pages/parameters/sensor_rd_list_ctrl.h"

#include <cmath>

#include "text/number_text.h"

namespace {

// The numbers are positions in kRows, whose entry 0 is the heading; a row added to one must be
// added at the same place in the other.
enum InfoRow : int {
    kTypeRow = 1,
    kFirmwareRow,
    kV1Row,
    kC1Row,
    kV2Row,
    kC2Row,
    kResolutionRow,
};

constexpr StringId kRows[] = {StringId::kRowSensorParametersRead,
                              StringId::kRowSensorType,
                              StringId::kRowSensorFirmware,
                              StringId::kRowV1S1,
                              StringId::kRowC1,
                              StringId::kRowV2S2,
                              StringId::kRowC2,
                              StringId::kRowResolution};

std::string TextOf(const PlainEntry& entry) {
    return entry.valid != 0 ? entry.texts[0] : std::string();
}

// A point's signal: V, or the alternative S where V was not read.
std::string SignalText(const PlainEntry& v, const PlainEntry& s) {
    return v.valid != 0 ? v.texts[0] : TextOf(s);
}

// Does not look at the valid mark; ResolutionText checks all four entries before it calls this.
float Number(const PlainEntry& entry) {
    return ParseFloatText(entry.texts[0]);
}

}  // namespace

std::string ResolutionText(const SensorData& read) {
    // Needs V itself at both points: the alternative S that SignalText may display is not used for
    // the quotient.
    if (read.V1.valid == 0 || read.C1.valid == 0 || read.V2.valid == 0 || read.C2.valid == 0) {
        return {};
    }
    // With C1 = 0, C2 = 5, V1 = 1 and V2 = 3 this gives 5 / 2 = 2.5. Equal V values divide by
    // zero, giving infinity, or NaN when the C values are equal too; isfinite rejects both.
    const float resolution =
        (Number(read.C2) - Number(read.C1)) / (Number(read.V2) - Number(read.V1));
    return std::isfinite(resolution) ? FormatFloatText(resolution)
                                     : SensorRdListCtrl::kNoResolution;
}

void SensorRdListCtrl::Build() {
    BuildRows(kRows);
}

void SensorRdListCtrl::Fill(const SensorData& read) {
    SetValue(kTypeRow, TextOf(read.KS));
    SetValue(kFirmwareRow, TextOf(read.SS));
    SetValue(kV1Row, SignalText(read.V1, read.S1));
    SetValue(kC1Row, TextOf(read.C1));
    SetValue(kV2Row, SignalText(read.V2, read.S2));
    SetValue(kC2Row, TextOf(read.C2));
    SetValue(kResolutionRow, ResolutionText(read));
}
