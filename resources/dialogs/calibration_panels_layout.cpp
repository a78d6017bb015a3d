/*
 * Builds the control lists of the calibration panels at compile time and wraps them in dialog
 * templates. A value panel starts as four row descriptions; each row is placed on the columns of
 * its half and copied into one flat array. Temperature panels come from a template sized by the
 * number of resistance names, and both selectors share one list. The panels hosted in a selector
 * must fit its place control, so their sizes and coordinates depend on each other.
 */
#include "resources/dialogs/calibration_panels_layout.h"

#include <array>
#include <cstddef>

namespace {

using enum ControlKind;
using namespace calibration_panels;
namespace cs = control_style;

constexpr int kRowHeight = 13;
constexpr int kLabelHeight = 8;
constexpr int kLabelDrop = 2;  // a label's text on the line of the row's boxes

// One line of a value panel: the name, the value last read, "Прочитать", the new value and
// the button that sends it.
struct PanelRow {
    std::string_view name;
    // This and the next three fields are control ids, not readings. The name's label gets no id of
    // its own.
    int value;
    int read;
    int edit;
    int send;
    std::string_view sendText;
    std::string_view initial;  // the edit's text
};

// The left edge and width of one control; the row supplies its vertical position.
struct Column {
    int x;
    int cx;
};

// The columns of one half of a value panel.
struct Block {
    Column label, value, read, edit, send;
};

// Label, value, read button, edit and send button. This count is also the stride of a row in the
// flat array, so a control added to RowControls must be counted here.
constexpr size_t kRowControls = 5;
constexpr size_t kPanelRows = 4;

// Lays one row out from left to right. The label is lower and shorter than the boxes: in a row at
// y = 9 the boxes span 9 to 22 and the label 11 to 19.
constexpr std::array<ControlTemplate, kRowControls> RowControls(const PanelRow& row,
                                                                const Block& block, int y) {
    return {
        {{kUnnumbered, Static, row.name, block.label.x, y + kLabelDrop, block.label.cx,
          kLabelHeight},
         {row.value, Static, "", block.value.x, y, block.value.cx, kRowHeight,
          cs::kBorder | cs::kCenter},
         {row.read, Button, "Прочитать", block.read.x, y, block.read.cx, kRowHeight},
         {row.edit, Edit, row.initial, block.edit.x, y, block.edit.cx, kRowHeight, cs::kFraction},
         {row.send, Button, row.sendText, block.send.x, y, block.send.cx, kRowHeight}}};
}

// The two points in the left half, the two coefficients in the right half, one above the
// other.
constexpr std::array<ControlTemplate, kRowControls * kPanelRows> ValuePanelControls(
    const std::array<PanelRow, kPanelRows>& rows, const Block& left, const Block& right, int top,
    int bottom) {
    std::array<ControlTemplate, kRowControls * kPanelRows> controls{};
    for (size_t r = 0; r < kPanelRows; ++r) {
        // The row's index picks its place: 0 and 1 go to the left half, 2 and 3 to the right, even
        // ones on top and odd ones at the bottom. Row 2 is thus the upper line of the right half.
        const auto row = RowControls(rows[r], r < 2 ? left : right, r % 2 == 0 ? top : bottom);
        for (size_t c = 0; c < kRowControls; ++c) {
            // For example, the edit of row 2 (c = 3) lands at 2 * 5 + 3 = 13 of the 20 controls.
            controls[r * kRowControls + c] = row[c];
        }
    }
    return controls;
}

constexpr std::string_view kCalibrate = "Калибровка";
constexpr std::string_view kWrite = "Записать";

// Puts C1 and C2 first, which is what places them in the left half; the two rows passed in take
// the right half. The texts c1 and c2 only fill the edits at the start.
constexpr std::array<PanelRow, kPanelRows> PointsAnd(PanelRow first, PanelRow second,
                                                     std::string_view c1, std::string_view c2) {
    return {{{"C1", kC1Value, kReadC1, kC1Edit, kCalibrateC1, kCalibrate, c1},
             {"C2", kC2Value, kReadC2, kC2Edit, kCalibrateC2, kCalibrate, c2},
             first,
             second}};
}

// The C1/C2 panel of its own, across the page's calibration strip.
constexpr auto kCvControls =
    ValuePanelControls(PointsAnd({"V1", kV1Value, kReadV1, kV1Edit, kWriteV1, kWrite, ""},
                                 {"V2", kV2Value, kReadV2, kV2Edit, kWriteV2, kWrite, ""}, "", ""),
                       {{7, 12}, {21, 55}, {80, 50}, {134, 55}, {193, 50}},
                       {{262, 12}, {276, 60}, {340, 50}, {394, 55}, {453, 44}}, 9, 27);

// The C1/C2 panels inside a selector, with S1/S2 and the edits' first texts.
constexpr auto SControls(std::string_view s1, std::string_view s2) {
    return ValuePanelControls(
        PointsAnd({"S1", kS1Value, kReadS1, kS1Edit, kWriteS1, kWrite, s1},
                  {"S2", kS2Value, kReadS2, kS2Edit, kWriteS2, kWrite, s2}, "0", "1"),
        {{0, 12}, {14, 45}, {62, 45}, {110, 45}, {158, 48}},
        {{222, 12}, {236, 60}, {299, 45}, {347, 60}, {410, 48}}, 1, 17);
}
// This panel and the next share ids and geometry, and C1 and C2 start at 0 and 1 in both. Only the
// first texts of S1 and S2 differ.
constexpr auto kSemiControls = SControls("1500000", "250000");
constexpr auto kTCatpwrControls = SControls("", "");

// The temperature, its buttons, then the resistances in columns of two, as many as names.
template <size_t N>
constexpr std::array<ControlTemplate, 4 + 2 * N> TemperatureControls(
    const std::array<std::string_view, N>& names) {
    // Four ids limit N to four; a fifth name would index past this array, which constant
    // evaluation rejects.
    constexpr int kIds[] = {kResistance1, kResistance2, kResistance3, kResistance4};
    // The four fixed controls fill the front, and the other 2 * N stay empty until the loop sets
    // them.
    std::array<ControlTemplate, 4 + 2 * N> controls{{
        {kUnnumbered, Static, "Температура", 0, 1 + kLabelDrop, 45, kLabelHeight},
        {kTemperature, Edit, "23", 47, 1, 40, kRowHeight, cs::kFraction},
        {kCalibrateTemperature, Button, kCalibrate, 91, 1, 50, kRowHeight},
        {kReadResistance, Button, "Прочитать", 91, 17, 50, kRowHeight},
    }};
    for (size_t k = 0; k < N; ++k) {
        // Two names fill a column before the next one starts 150 to the right: k = 3 gives x = 160
        // + 150 = 310 and y = 17.
        const int x = 160 + 150 * static_cast<int>(k / 2);
        const int y = k % 2 == 0 ? 1 : 17;
        // Each name takes two neighbouring slots, label then value, after the fixed four: k = 1
        // fills 6 and 7.
        controls[4 + 2 * k] = {kUnnumbered, Static, names[k], x, y + kLabelDrop, 55, kLabelHeight};
        controls[5 + 2 * k] = {kIds[k], Static, "",         x + 57,
                               y,       60,     kRowHeight, cs::kBorder | cs::kCenter};
    }
    return controls;
}

// With two names only the first two resistance ids exist on this panel, so code shared with the
// four-name panel cannot count on the others.
constexpr auto kTemSemiControls = TemperatureControls<2>({"R(t=20)", "R(изм)"});
constexpr auto kTemTCatpwrControls =
    TemperatureControls<4>({"R CAT(t=20)", "R CAT(изм)", "R PLT(t=20)", "R PLT(изм)"});

// The two choices on the left, the chosen panel's place beside them.
constexpr ControlTemplate kSelectorControls[] = {
    {kByConcentration, Radio, "Концентрация", 7, 10, 72, 10, cs::kGroup},
    {kByTemperature, Radio, "По температуре", 7, 27, 72, 10},
    {kPlace, Static, "place", 82, 10, 466, 31, cs::kHidden},
};

// The same size as kPlace in the selector, so the two must change together. The lower rows start
// at 17 and are 13 high, so they end at 30, inside the 31.
constexpr int kHostedWidth = 466;
constexpr int kHostedHeight = 31;

}  // namespace

// The size leaves a margin of 7 around the rows: the last button ends at 453 + 44 = 497 of 504,
// and the lower row at 27 + 13 = 40 of 47.
const DialogTemplate kCalibCvTemplate{
    .id = IDD_CALIB_CV, .caption = "", .cx = 504, .cy = 47, .controls = kCvControls};
const DialogTemplate kCalibSemiTemplate{.id = IDD_CALIB_SEMI,
                                        .caption = "",
                                        .cx = kHostedWidth,
                                        .cy = kHostedHeight,
                                        .controls = kSemiControls};
const DialogTemplate kCalibTCatpwrTemplate{.id = IDD_CALIB_TCATPWR,
                                           .caption = "",
                                           .cx = kHostedWidth,
                                           .cy = kHostedHeight,
                                           .controls = kTCatpwrControls};
const DialogTemplate kCalibTemSemiTemplate{.id = IDD_CALIB_TEM_SEMI,
                                           .caption = "",
                                           .cx = kHostedWidth,
                                           .cy = kHostedHeight,
                                           .controls = kTemSemiControls};
const DialogTemplate kCalibTemTCatpwrTemplate{.id = IDD_CALIB_TEM_TCATPWR,
                                              .caption = "",
                                              .cx = kHostedWidth,
                                              .cy = kHostedHeight,
                                              .controls = kTemTCatpwrControls};
// Both selectors have the same controls and size, so only the dialog id tells them apart.
const DialogTemplate kCalibSelectSemiTemplate{
    .id = IDD_CALIB_SELECT_SEMI, .caption = "", .cx = 556, .cy = 47, .controls = kSelectorControls};
const DialogTemplate kCalibSelectTCatpwrTemplate{.id = IDD_CALIB_SELECT_TCATPWR,
                                                 .caption = "",
                                                 .cx = 556,
                                                 .cy = 47,
                                                 .controls = kSelectorControls};
