/*
 * Describes the calibration panels as constant tables and builds the one asked for. An entry ties
 * a control of the layout to a sensor value, a read index or a send kind; CalibValuePanel walks
 * the tables to fill its statics and to find the button behind a command. Cv is one such panel,
 * while Semi and TCatpwr put two of them into a CalibSelectPanel, concentration first and
 * temperature second.
 */
#include "pages/calibration_panels/calibration_panels.h"

#include "device/loop_settings.h"
#include "pages/calibration_panels/calib_select_panel.h"
#include "resources/dialogs/calibration_panels_layout.h"

namespace {

using namespace calibration_panels;

// The numbers of the reads and sends are the engine's indices and kinds of the sensor's
// internal settings.

// The calibration points; the coefficient pairs differ by panel.
constexpr ShownValue kPointValues[] = {
    {kC1Value, ValidText<&SensorData::C1>},
    {kC2Value, ValidText<&SensorData::C2>},
};

// The C1/C2 panel with V1/V2.
constexpr ShownValue kCvValues[] = {
    kPointValues[0],
    kPointValues[1],
    {kV1Value, ValidText<&SensorData::V1>},
    {kV2Value, ValidText<&SensorData::V2>},
};
// Read indices and send kinds are separate numberings: V1 is read as 0 but written as 1, and 1
// here reads V2. A number copied from one table to the other addresses a different setting.
constexpr ReadButton kCvReads[] = {{kReadV1, 0}, {kReadV2, 1}, {kReadC1, 2}, {kReadC2, 3}};
constexpr SendButton kCvSends[] = {
    {kWriteV1, kV1Edit, 1},
    {kWriteV2, kV2Edit, 2},
    {kCalibrateC1, kC1Edit, kFirstCalibrationPointKind},
    {kCalibrateC2, kC2Edit, kSecondCalibrationPointKind},
};
// CalibValuePanel keeps a reference to this struct, and its spans only view the arrays, so all of
// them need static storage.
constexpr CalibValuePanelData kCalibIntdlgCv{&kCalibCvTemplate, kCvValues, kCvReads, kCvSends};

// The C1/C2 panels with S1/S2; the two layouts differ by their first texts only.
constexpr ShownValue kSValues[] = {
    kPointValues[0],
    kPointValues[1],
    {kS1Value, ValidText<&SensorData::S1>},
    {kS2Value, ValidText<&SensorData::S2>},
};
// 31 reads S2 here, whereas in kSSends it writes S1.
constexpr ReadButton kSReads[] = {{kReadS1, 30}, {kReadS2, 31}, {kReadC1, 2}, {kReadC2, 3}};
constexpr SendButton kSSends[] = {
    {kWriteS1, kS1Edit, 31},
    {kWriteS2, kS2Edit, 32},
    {kCalibrateC1, kC1Edit, kFirstCalibrationPointKind},
    {kCalibrateC2, kC2Edit, kSecondCalibrationPointKind},
};
constexpr CalibValuePanelData kCalibIntdlgSemi{&kCalibSemiTemplate, kSValues, kSReads, kSSends};
constexpr CalibValuePanelData kCalibIntdlgTCatpwr{&kCalibTCatpwrTemplate, kSValues, kSReads,
                                                  kSSends};

// The heater resistances calibrated at a temperature: the sensor answers R0 and the
// measured resistance per heater.
constexpr ShownValue kResistanceValues[] = {
    {kResistance1, ValidText<&SensorData::R0, 0>},
    {kResistance2, ValidText<&SensorData::R0, 1>},
    {kResistance3, ValidText<&SensorData::R0, 2>},
    {kResistance4, ValidText<&SensorData::R0, 3>},
};
constexpr ReadButton kTemSemiReads[] = {{kReadResistance, 32}};
// The final true sets heaterOff: Send refuses with a warning while the sensor's last WH answer is
// a non-zero number.
constexpr SendButton kTemSemiSends[] = {{kCalibrateTemperature, kTemperature, 33, true}};
// Only the first two resistances are bound here; kCalibIntdlgTemTCatpwr binds all four.
constexpr CalibValuePanelData kCalibIntdlgTemSemi{
    &kCalibTemSemiTemplate, std::span(kResistanceValues).first(2), kTemSemiReads, kTemSemiSends};
// The same controls as in the Semi temperature panel, but other settings: 34 and 35 in place of 32
// and 33.
constexpr ReadButton kTemTCatpwrReads[] = {{kReadResistance, 34}};
constexpr SendButton kTemTCatpwrSends[] = {{kCalibrateTemperature, kTemperature, 35, true}};
constexpr CalibValuePanelData kCalibIntdlgTemTCatpwr{&kCalibTemTCatpwrTemplate, kResistanceValues,
                                                     kTemTCatpwrReads, kTemTCatpwrSends};

}  // namespace

// The result has two owners, the returned pointer and the Qt parent. The caller must let the
// pointer go before the parent deletes its children.
std::unique_ptr<DialogWindow> MakeCalibrationPanel(CalibrationPanelKind kind, QWidget* parent,
                                                   Engine& engine, WindowHandle page,
                                                   CalibrationPointHooks& hooks) {
    std::unique_ptr<DialogWindow> panel;
    switch (kind) {
        case CalibrationPanelKind::Cv:
            panel = std::make_unique<CalibValuePanel>(kCalibIntdlgCv, parent, engine, page, hooks);
            break;
        case CalibrationPanelKind::Semi:
            panel = std::make_unique<CalibSelectPanel>(kCalibSelectSemiTemplate, kCalibIntdlgSemi,
                                                       kCalibIntdlgTemSemi, parent, engine, page,
                                                       hooks);
            break;
        case CalibrationPanelKind::TCatpwr:
            panel = std::make_unique<CalibSelectPanel>(kCalibSelectTCatpwrTemplate,
                                                       kCalibIntdlgTCatpwr, kCalibIntdlgTemTCatpwr,
                                                       parent, engine, page, hooks);
            break;
    }
    // Called on the finished object, so that virtual calls reach overrides such as
    // CalibSelectPanel::OnInitDialog.
    panel->Create();
    return panel;
}
