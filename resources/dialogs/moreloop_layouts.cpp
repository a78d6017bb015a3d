/*
 * Builds the four additional-parameters dialogs on a common grid of text lines. Small constexpr
 * helpers turn an id, a line number and a set of columns into a control, and WidthOf and HeightOf
 * work out the dialog size from the same figures, so positions are not typed by hand. The tables
 * are computed at compile time, and the templates at the end keep views of them. Line numbers
 * start at 0, while HeightOf takes the count of lines.
 */
#include "resources/dialogs/moreloop_layouts.h"

#include <span>

namespace {

using enum ControlKind;
using namespace moreloop_dialogs;
namespace cs = control_style;

constexpr std::string_view kCaption = "Дополнительные параметры";
constexpr std::string_view kOnGraph = "на график";

// Every line: the poll box (or a label) on the left, then the value and its graph box.
constexpr int kTop = 7;
// Must exceed kValueHeight, or the value frames of neighbouring lines would touch; 14 against 12
// leaves a gap of 2.
constexpr int kLine = 14;
constexpr int kBoxHeight = 10;
constexpr int kValueHeight = 12;

constexpr int LineY(int line) {
    return kTop + kLine * line;
}

// The column of the values and of the graph boxes of a dialog.
struct Columns {
    // A width, counted from the left margin of 7, whereas the next two fields are x positions.
    int box;
    int value;
    int graph;
};

// The poll box ends at 7 + 90 = 97, the value runs from 100 to 148 and the graph box starts at
// 152. The other sets keep the same small gaps.
constexpr Columns kNarrow{90, 100, 152};
constexpr Columns kWide{118, 128, 180};
constexpr Columns kLabelled{118, 153, 205};  // a name in front of every value

constexpr ControlTemplate PollBox(int id, std::string_view text, int line, const Columns& c) {
    return {id, CheckBox, text, 7, LineY(line), c.box, kBoxHeight};
}
// Indented by 10 and narrowed by the same 10, so it ends where a poll box would. Used for a line
// whose value is read under the poll box of an earlier line.
constexpr ControlTemplate SubLabel(std::string_view text, int line, const Columns& c) {
    return {kUnnumbered, Static, text, 17, LineY(line) + 1, c.box - 10, 8};
}
// Fits between the poll box and the value, so it works with kLabelled alone: it runs from 7 + 118
// + 4 = 129 to 151, and the value starts at 153.
constexpr ControlTemplate ValueLabel(std::string_view text, int line) {
    return {kUnnumbered, Static, text, 7 + kLabelled.box + 4, LineY(line) + 1, 22, 8};
}
constexpr ControlTemplate Value(int id, int line, const Columns& c) {
    return {id, Static, "", c.value, LineY(line) - 1, 48, kValueHeight, cs::kBorder | cs::kCenter};
}
constexpr ControlTemplate Graph(int id, int line, const Columns& c) {
    return {id, CheckBox, kOnGraph, c.graph, LineY(line), 48, kBoxHeight};
}

// Right edge of the graph box, which is 48 wide in Graph, plus a margin of 7: 207 for kNarrow, 235
// for kWide and 260 for kLabelled.
constexpr int WidthOf(const Columns& c) {
    return c.graph + 48 + 7;
}
// Takes the position of the line after the last one. For 2 lines that is 35 + 1 = 36, which leaves
// 4 units below the last value, ending at 32.
constexpr int HeightOf(int lines) {
    return LineY(lines) + 1;
}

// The bridge sensor's dialog is the first line of this one.
constexpr ControlTemplate kElchemControls[] = {
    PollBox(kPollAdc, "АЦП", 0, kNarrow), Value(kAdcValue, 0, kNarrow),
    Graph(kGraphAdc, 0, kNarrow),         PollBox(kPollAmbient, "Температура среды", 1, kNarrow),
    Value(kAmbientValue, 1, kNarrow),     Graph(kGraphAmbient, 1, kNarrow),
};

constexpr ControlTemplate kSemiControls[] = {
    PollBox(kPollHeaterTemperature, "Температура нагревателя", 0, kWide),
    Value(kHeaterTemperatureValue, 0, kWide),
    Graph(kGraphHeaterTemperature, 0, kWide),
    PollBox(kPollSensorResistance, "Сопротивление датчика", 1, kWide),
    Value(kSensorResistanceValue, 1, kWide),
    Graph(kGraphSensorResistance, 1, kWide),
    PollBox(kPollVoltages, "Напряжение на токовом шунте", 2, kWide),
    Value(kShuntVoltageValue, 2, kWide),
    Graph(kGraphShuntVoltage, 2, kWide),
    SubLabel("- нагревателе", 3, kWide),
    Value(kHeaterVoltageValue, 3, kWide),
    Graph(kGraphHeaterVoltage, 3, kWide),
    SubLabel("- чувствительном слое", 4, kWide),
    Value(kLayerVoltageValue, 4, kWide),
    Graph(kGraphLayerVoltage, 4, kWide),
    PollBox(kPollHeaterResistance, "Сопротивление нагревателя", 5, kWide),
    Value(kHeaterResistanceValue, 5, kWide),
    Graph(kGraphHeaterResistance, 5, kWide),
    PollBox(kPollPwm, "Ширина цикла ШИМ", 6, kWide),
    Value(kPwmValue, 6, kWide),
    Graph(kGraphPwm, 6, kWide),
    PollBox(kPollAmbient, "Температура среды", 7, kWide),
    Value(kAmbientValue, 7, kWide),
    Graph(kGraphAmbient, 7, kWide),
    PollBox(kPollHumidity, "Влажность среды", 8, kWide),
    Value(kHumidityValue, 8, kWide),
    Graph(kGraphHumidity, 8, kWide),
};

constexpr ControlTemplate kTCatpwrControls[] = {
    PollBox(kPollHeaterTemperatures, "Температура нагревателей", 0, kLabelled),
    ValueLabel("CAT", 0),
    Value(kCatTemperatureValue, 0, kLabelled),
    Graph(kGraphCatTemperature, 0, kLabelled),
    ValueLabel("PLT", 1),
    Value(kPltTemperatureValue, 1, kLabelled),
    Graph(kGraphPltTemperature, 1, kLabelled),
    PollBox(kPollHeaterResistances, "Сопротивление нагревателей", 2, kLabelled),
    ValueLabel("CAT", 2),
    Value(kCatResistanceValue, 2, kLabelled),
    Graph(kGraphCatResistance, 2, kLabelled),
    ValueLabel("PLT", 3),
    Value(kPltResistanceValue, 3, kLabelled),
    Graph(kGraphPltResistance, 3, kLabelled),
    PollBox(kPollPowers, "Мощность нагревателей", 4, kLabelled),
    ValueLabel("CAT", 4),
    Value(kCatPowerValue, 4, kLabelled),
    Graph(kGraphCatPower, 4, kLabelled),
    ValueLabel("PLT", 5),
    Value(kPltPowerValue, 5, kLabelled),
    Graph(kGraphPltPower, 5, kLabelled),
    ValueLabel("dP", 6),
    Value(kPowerDifferenceValue, 6, kLabelled),
    Graph(kGraphPowerDifference, 6, kLabelled),
};

// Counts the poll box, value and graph box of the ADC, which must stay the first three entries of
// kElchemControls.
constexpr size_t kAdcLineControls = 3;

}  // namespace

const DialogTemplate kMoreloopElchemTemplate{.id = IDD_MORELOOP_ELCHEM,
                                             .caption = kCaption,
                                             .cx = WidthOf(kNarrow),
                                             .cy = HeightOf(2),
                                             .controls = kElchemControls};
// Views the start of the electrochemical table instead of having its own, so a change to the ADC
// line shows in both dialogs.
const DialogTemplate kMoreloopTCatBrdgTemplate{
    .id = IDD_MORELOOP_TCATBRDG,
    .caption = kCaption,
    .cx = WidthOf(kNarrow),
    .cy = HeightOf(1),
    .controls = std::span(kElchemControls).first(kAdcLineControls)};
// The count of lines is kept by hand: the last line used in kSemiControls is 8, so 9 are needed. A
// line added there without raising it would fall outside the dialog.
const DialogTemplate kMoreloopSemiTemplate{.id = IDD_MORELOOP_SEMI,
                                           .caption = kCaption,
                                           .cx = WidthOf(kWide),
                                           .cy = HeightOf(9),
                                           .controls = kSemiControls};
const DialogTemplate kMoreloopTCatpwrTemplate{.id = IDD_MORELOOP_TCATPWR,
                                              .caption = kCaption,
                                              .cx = WidthOf(kLabelled),
                                              .cy = HeightOf(7),
                                              .controls = kTCatpwrControls};
