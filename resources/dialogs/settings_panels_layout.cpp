/*
 * Builds the control lists of the sensor settings panels, the heater pages and the polynomial
 * dialog, and publishes each as a DialogTemplate. Ordinary panels start as a table of RowLayout,
 * which PanelControls and AddRow turn into controls at computed positions; the heater pages are
 * put together from three blocks by Joined. The vectors are filled during static initialisation in
 * the order they stand here, so each must stay above the template that uses it. Control ids repeat
 * between panels (1046 is the value of both kLoadResistor and kAdcBits), so an id has meaning only
 * within its own panel.
 */
#include "resources/dialogs/settings_panels_layout.h"

#include <span>
#include <vector>

namespace {

using enum ControlKind;
using namespace settings_panels_dialog;

// The size Panel gives to every template it makes, whatever its contents; a panel with more rows
// has to fit into it.
constexpr int kPanelWidth = 328;
constexpr int kPanelHeight = 278;

// The columns of a row: label, value, read button, input, write button.
constexpr int kLabelX = 14;
constexpr int kLabelWidth = 86;
constexpr int kValueX = 102;
constexpr int kValueWidth = 48;
constexpr int kReadX = 153;
constexpr int kReadWidth = 42;
constexpr int kInputX = 198;
constexpr int kInputWidth = 64;
constexpr int kWriteX = 265;
// The last column ends at 265 + 48 = 313, inside the group boxes, whose right edge is at 7 + 314 =
// 321.
constexpr int kWriteWidth = 48;
// Leaves 3 units between the 14-unit buttons of neighbouring rows.
constexpr int kRowStep = 17;
constexpr int kFirstRowY = 18;
constexpr int kControlHeight = 13;
constexpr int kButtonHeight = 14;
constexpr int kLabelHeight = 20;  // room for two lines, centred on the row

// Whole and Fraction: an edit of a number without or with a fraction.
enum class RowInput { None, List, Whole, Fraction };

// A row's look: its label (two lines split at '\n'), its input with the list's items or
// the edit's first text, and the write button's text.
struct RowLayout {
    // Only a zero write id is acted on: AddRow then leaves out the write button. Whether there is
    // an input depends on the input field below, not on ids.input.
    SettingRowIds ids;
    std::string_view label;
    RowInput input = RowInput::None;
    std::string_view inputText;
    std::string_view writeText = "Записать";
};

constexpr std::string_view kReadText = "Прочитать";

// The group box "Настройки" around rows from the first row on, with room below.
constexpr ControlTemplate SettingsFrame(int rows, int below = 0) {
    // The box starts at y = 4, so for 8 rows it is 18 + 8 * 17 = 154 high and ends at 158, while
    // the last row's button ends at 151. The count is passed by hand and must match the row table
    // of the panel.
    return {kUnnumbered, Frame, "Настройки", 7, 4, 314, kFirstRowY + rows * kRowStep + below};
}

// Appends one row with its top at y: label, value and read button in every case, then the input
// and the write button if the row has them. The texts are passed on as views, so they must outlive
// the controls; the tables here use literals.
void AddRow(std::vector<ControlTemplate>& controls, const RowLayout& row, int y) {
    // Starting 3 units higher puts the middle of the 20-unit label at y + 7, level with the middle
    // of the 14-unit buttons.
    controls.push_back({kUnnumbered, Static, row.label, kLabelX, y - 3, kLabelWidth, kLabelHeight});
    controls.push_back({row.ids.value, Static, "", kValueX, y, kValueWidth, kControlHeight,
                        control_style::kBorder | control_style::kCenter});
    controls.push_back({row.ids.read, Button, kReadText, kReadX, y, kReadWidth, kButtonHeight});
    // A row without input has an action button: it takes the input's place as well.
    const bool action = row.input == RowInput::None;
    if (!action) {
        const ControlKind kind = row.input == RowInput::List ? DropDownList : Edit;
        // Only edits get a style that limits what is typed; a list falls through to kNone.
        const uint32_t style = row.input == RowInput::Whole      ? control_style::kDigits
                               : row.input == RowInput::Fraction ? control_style::kFraction
                                                                 : control_style::kNone;
        controls.push_back(
            {row.ids.input, kind, row.inputText, kInputX, y, kInputWidth, kControlHeight, style});
    }
    if (row.ids.write != 0) {
        // Either way the button ends at 313: beside an input it starts at 265 and is 48 wide,
        // without one it starts at 198 and is 115 wide, as for kBalance. kNormalTemperature has
        // neither input nor write id and ends after its read button.
        const int x = action ? kInputX : kWriteX;
        controls.push_back(
            {row.ids.write, Button, row.writeText, x, y, kWriteX + kWriteWidth - x, kButtonHeight});
    }
}

// The panel's own controls, then its rows one under another from y on.
std::vector<ControlTemplate> PanelControls(std::span<const ControlTemplate> own,
                                           std::span<const RowLayout> rows, int y = kFirstRowY) {
    // The panel's own controls go first, so a group box comes before the rows drawn inside it.
    std::vector<ControlTemplate> controls(own.begin(), own.end());
    for (const RowLayout& row : rows) {
        AddRow(controls, row, y);
        // Rows are placed purely by their order in the table: the third one starts at 18 + 2 * 17
        // = 52. Inserting a row moves all later ones down, but not the panel's own controls, whose
        // positions are fixed separately.
        y += kRowStep;
    }
    return controls;
}

std::vector<ControlTemplate> Joined(std::vector<ControlTemplate> first,
                                    const std::vector<ControlTemplate>& second) {
    // The first list is taken by value and extended, so the temporaries in nested calls are moved
    // along rather than copied; the second is copied.
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// In these two texts the number before the dash equals the item's position in the list, which does
// not hold for all the lists below.
constexpr std::string_view kOffOn = "0 - отключ.\n1 - включ.";
constexpr std::string_view kHeaterOffOn = "0 - отключен\n1 - включен";

// Rows used by more than one panel are defined once, so that their ids, items and first texts
// agree everywhere.
constexpr RowLayout kAveragingRow{kAveraging, "Усреднение", RowInput::List, kOffOn};
constexpr RowLayout kHeaterRow{kHeater, "Нагрев", RowInput::List, kHeaterOffOn};
constexpr RowLayout kMaxHeaterTemperatureRow{kMaxHeaterTemperature, "Макс температура\nнагрева",
                                             RowInput::Whole, "550"};

// --- electrochemical ---

constexpr int kElchemTemperatureTop = 172;

// The gain numbers start at 1, so "1 - 2.75 тыс" is at position 0; the other lists here start at
// 0. The oxygen and bridge panels use the same kGain ids with other items, so a gain list must be
// read according to its panel.
constexpr RowLayout kElchemRows[] = {
    kAveragingRow,
    {kGain, "Усиление", RowInput::List,
     "1 - 2.75 тыс\n2 - 3.5 тыс\n3 - 7 тыс\n4 - 14 тыс\n5 - 35 тыс\n6 - 120 тыс\n7 - 350 тыс"},
    {kLoadResistor, "R нагрузки", RowInput::List, "0 - 10 Ом\n1 - 33 Ом\n2 - 50 Ом\n3 - 100 Ом"},
    {kBias, "Смещение между\nW и R", RowInput::List,
     "0 - 0%\n1 - 1%\n2 - 2%\n3 - 4%\n4 - 6%\n5 - 8%\n6 - 10%\n7 - 12%\n8 - 14%\n9 - 16%\n"
     "10 - 18%\n11 - 20%\n12 - 22%\n13 - 24%"},
    {kBiasSign, "Знак смещения", RowInput::List, "0 - отрицат.\n1 - положит."},
    {kInternalZero, "Внутренний ноль\n% от оп. ист.", RowInput::List, "0 - 20%\n1 - 50%\n2 - 67%"},
    {kReferenceSource, "Источник опорного\nнапряжения", RowInput::List, "0 - внутр.\n1 - внешний"},
    {kShortingSwitch, "Транзистор замык.\nсенсора", RowInput::List, "0 - разомкн.\n1 - замкнут"},
};

// The mode list skips from 3 to 6: "6 - TIA OFF" stands at position 4. The position of an item is
// therefore not its number.
constexpr RowLayout kElchemTemperatureRows[] = {
    {kMode, "Режим", RowInput::List,
     "0 - sleep\n1 - 2-lead cell\n2 - standby\n3 - 3-lead cell\n6 - TIA OFF\n7 - TIA ON"},
    {kSupplyVoltage, "Напр. питания, мВ", RowInput::Whole, "2930"},
    {kConversionFactor, "Коэф. пересчета", RowInput::Fraction, "8.011"},
    {kZeroVoltage, "Напр. при 0C, мВ", RowInput::Whole, "1560"},
};

// The counts 8 and 4 follow the two row tables. The first box ends at 158 and the second starts at
// 172 - 12 = 160 and ends at 240, which leaves room for the button at 250. A ninth settings row
// would run into the second box.
constexpr ControlTemplate kElchemOwn[] = {
    SettingsFrame(8),
    {kUnnumbered, Frame, "Параметры температурного датчика", 7, kElchemTemperatureTop - 12, 314,
     12 + 4 * kRowStep},
    {kPolynomial, Button, "Параметры полинома термокоррекции", 7, 250, 314, 14},
};

// The panel has two runs of rows with different tops, so each is built by its own PanelControls
// call; the second passes no own controls, because both boxes are already in kElchemOwn.
const std::vector<ControlTemplate> kElchemControls =
    Joined(PanelControls(kElchemOwn, kElchemRows),
           PanelControls({}, kElchemTemperatureRows, kElchemTemperatureTop));

// --- oxygen ---

constexpr RowLayout kOksikRows[] = {
    kAveragingRow,
    {kGain, "Усиление", RowInput::List,
     "1 - КУ = 4\n2 - КУ = 6\n3 - КУ = 9\n4 - КУ = 13,5\n5 - КУ = 20,25"},
};

// The box for two rows ends at 4 + 18 + 34 = 56, just above the button at 62; a third row would
// need the button moved down.
constexpr ControlTemplate kOksikOwn[] = {
    SettingsFrame(2),
    {kPolynomial, Button, "Параметры полинома термокоррекции", 7, 62, 314, 14},
};

const std::vector<ControlTemplate> kOksikControls = PanelControls(kOksikOwn, kOksikRows);

// --- optical ---

constexpr RowLayout kOptoRows[] = {
    {kLowerExplosiveLimit, "НКПР", RowInput::Fraction, "100"},
};

constexpr ControlTemplate kOptoOwn[] = {
    SettingsFrame(1),
};

const std::vector<ControlTemplate> kOptoControls = PanelControls(kOptoOwn, kOptoRows);

// --- thermocatalytic bridge ---

constexpr RowLayout kTCatBrdgRows[] = {
    kHeaterRow,
    {kBalance, "Балансировка\nмоста", RowInput::None, "", "Балансировать"},
    {kGain, "Усиление", RowInput::List, "1\n2\n4\n8"},
    {kAdcBits, "Разрядность АЦП", RowInput::List, "12\n14\n15\n16"},
    {kCycleLength, "Длительность цикла\nизмерения, сек", RowInput::Whole, "1"},
    {kHeaterOnTime, "Время включения\nнагревателя, сек", RowInput::Whole, "1"},
};

// Six rows, counting the balancing row, which takes a full step although it has no input.
constexpr ControlTemplate kTCatBrdgOwn[] = {
    SettingsFrame(6),
};

const std::vector<ControlTemplate> kTCatBrdgControls = PanelControls(kTCatBrdgOwn, kTCatBrdgRows);

// --- semiconductor ---

constexpr RowLayout kSemiRows[] = {
    kHeaterRow,
    {kHeaterTemperature, "Температура\nнагрева", RowInput::Whole, "400"},
    {kAlpha, "Коэффициент\nальфа", RowInput::Fraction, "0.01"},
    {kTemperatureCoefficient, "КТС", RowInput::Fraction, "0.0028"},
    {kNormalTemperature, "Нормальная\nтемпература", RowInput::None, ""},
    {kNormalHumidity, "Нормальная\nвлажность", RowInput::Whole, "60"},
    kMaxHeaterTemperatureRow,
    {kMaxPwm, "Макс значение\nШИМ", RowInput::Whole, "7600"},
};

// The count includes the normal temperature row, which can only be read.
constexpr ControlTemplate kSemiOwn[] = {
    SettingsFrame(8),
};

const std::vector<ControlTemplate> kSemiControls = PanelControls(kSemiOwn, kSemiRows);

// --- thermocatalytic with powered heaters ---

constexpr RowLayout kTCatpwrRows[] = {
    kHeaterRow,
    {kHeaterTemperature, "Температура\nнагрева", RowInput::Whole, "450"},
    {kTemperatureCoefficient, "КТС", RowInput::Fraction, "0.0034"},
    kMaxHeaterTemperatureRow,
    {kMaxPwm, "Макс значение\nШИМ", RowInput::Whole, "24000"},
};

// The stabilisation row below the others: captions, the four values with the read button,
// the four edits with the write button.
constexpr int kStabilisationY = kFirstRowY + 5 * kRowStep;
// Four fields share the width of the value, read and input columns, with 2 units between
// neighbours.
constexpr int kFieldWidth = 38;
constexpr int kFieldStep = 40;

// Fields 0 to 3 start at 102, 142, 182 and 222, and the last ends at 260, before the buttons at
// 265. A fifth would start at 262 and run under them.
constexpr int FieldX(int field) {
    return kValueX + field * kFieldStep;
}

// The extra 42 units of the box hold the stabilisation block: captions at 103, values at 113,
// edits at 130. The ids are counted up from the first of each four: values 1069 to 1072, edits
// 1078 to 1081. The next id after the edits, 1082, is already the write button, so a fifth field
// would need new ids.
constexpr ControlTemplate kTCatpwrOwn[] = {
    SettingsFrame(5, 42),
    {kUnnumbered, Static, "Параметры\nстабилизации", kLabelX, kStabilisationY + 11, kLabelWidth,
     kLabelHeight, control_style::kMultiline},
    {kUnnumbered, Static, "T1", FieldX(0), kStabilisationY, kFieldWidth, 8, control_style::kCenter},
    {kUnnumbered, Static, "Tout", FieldX(1), kStabilisationY, kFieldWidth, 8,
     control_style::kCenter},
    {kUnnumbered, Static, "T2", FieldX(2), kStabilisationY, kFieldWidth, 8, control_style::kCenter},
    {kUnnumbered, Static, "Temp", FieldX(3), kStabilisationY, kFieldWidth, 8,
     control_style::kCenter},
    {kStabilisation.value, Static, "", FieldX(0), kStabilisationY + 10, kFieldWidth, kControlHeight,
     control_style::kBorder | control_style::kCenter},
    {kStabilisation.value + 1, Static, "", FieldX(1), kStabilisationY + 10, kFieldWidth,
     kControlHeight, control_style::kBorder | control_style::kCenter},
    {kStabilisation.value + 2, Static, "", FieldX(2), kStabilisationY + 10, kFieldWidth,
     kControlHeight, control_style::kBorder | control_style::kCenter},
    {kStabilisation.value + 3, Static, "", FieldX(3), kStabilisationY + 10, kFieldWidth,
     kControlHeight, control_style::kBorder | control_style::kCenter},
    {kStabilisation.read, Button, kReadText, kWriteX, kStabilisationY + 10, kWriteWidth,
     kButtonHeight},
    {kStabilisation.input, Edit, "100", FieldX(0), kStabilisationY + 27, kFieldWidth,
     kControlHeight, control_style::kFraction},
    {kStabilisation.input + 1, Edit, "10000", FieldX(1), kStabilisationY + 27, kFieldWidth,
     kControlHeight, control_style::kFraction},
    {kStabilisation.input + 2, Edit, "200", FieldX(2), kStabilisationY + 27, kFieldWidth,
     kControlHeight, control_style::kFraction},
    {kStabilisation.input + 3, Edit, "1", FieldX(3), kStabilisationY + 27, kFieldWidth,
     kControlHeight, control_style::kFraction},
    {kStabilisation.write, Button, "Записать", kWriteX, kStabilisationY + 27, kWriteWidth,
     kButtonHeight},
};

const std::vector<ControlTemplate> kTCatpwrControls = PanelControls(kTCatpwrOwn, kTCatpwrRows);

// --- the heater pages ---

constexpr int kPidY = kFirstRowY + 2 * kRowStep;
// The heater box ends 4 units above this line, since its height is derived from it: 100 here gives
// a box from 4 to 96.
constexpr int kLogParametersTop = kPidY + 48;
constexpr int kLogListWidth = 56;
constexpr int kLogListStep = 60;
constexpr int kLogButtonX = 255;
constexpr int kLogButtonWidth = 60;
// The tab host shows its pages under the tabs: the page ends this much above its height.
constexpr int kPanelBottom = kPanelHeight - 20;

// Columns 0 to 3 start at 14, 74, 134 and 194; the last list ends at 250, 5 units before the
// buttons.
constexpr int LogListX(int list) {
    return kLabelX + list * kLogListStep;
}

// The heater switch, the heater temperature row and the PID coefficients.
std::vector<ControlTemplate> HeaterControls(std::string_view temperature, std::string_view p,
                                            std::string_view i, std::string_view d) {
    // The switch spans the label, value and read columns, from 14 to 195. Its text is left empty
    // because it shows the heater's state, which is not known here.
    std::vector<ControlTemplate> controls = {
        {kUnnumbered, Frame, "Настройки", 7, 4, 314, kLogParametersTop - 8},
        {kHeaterSwitch, Button, "", kLabelX, kFirstRowY, kReadX + kReadWidth - kLabelX,
         kButtonHeight},
        {kUnnumbered, Static, "Коэффициенты\nПИД", kLabelX, kPidY + 11, kLabelWidth, kLabelHeight,
         control_style::kMultiline},
        {kPidRead, Button, kReadText, kWriteX, kPidY + 10, kWriteWidth, kButtonHeight},
        {kPidWrite, Button, "Записать", kWriteX, kPidY + 27, kWriteWidth, kButtonHeight},
    };
    // Captions, first texts and the two id arrays are matched by position: П, И, Д. The order must
    // be the same in all four.
    constexpr std::string_view kCaptions[] = {"П", "И", "Д"};
    const std::string_view edits[] = {p, i, d};
    for (int k = 0; k < 3; ++k) {
        const auto n = static_cast<size_t>(k);
        controls.push_back({kUnnumbered, Static, kCaptions[n], FieldX(k), kPidY, kFieldWidth, 8,
                            control_style::kCenter});
        // The PID ids do not follow one another (1093, 1097, 1099), so they are taken from arrays
        // instead of being counted up like the stabilisation ids.
        controls.push_back({kPidValues[n], Static, "", FieldX(k), kPidY + 10, kFieldWidth,
                            kControlHeight, control_style::kBorder | control_style::kCenter});
        controls.push_back({kPidEdits[n], Edit, edits[n], FieldX(k), kPidY + 27, kFieldWidth,
                            kControlHeight, control_style::kFraction});
    }
    const RowLayout temperatureRow{kHeaterTemperature, "Температура\nнагрева", RowInput::Whole,
                                   temperature};
    // Added last but shown above the coefficients, in the second row at y = 35. It has the same
    // ids as the heater temperature row of the parameters page, so both can be handled by the same
    // ids.
    AddRow(controls, temperatureRow, kFirstRowY + kRowStep);
    return controls;
}

// The log's parameter lists with their buttons; the powered-heater page has below them the
// start condition and channel of a logging run, with its start button.
std::vector<ControlTemplate> LogParameterControls(bool startConditions) {
    constexpr int y = kLogParametersTop;
    // The taller box makes room for the start conditions. LogControls is given a top 4 units below
    // this box's end, as 50 or 74 past kLogParametersTop, so a change here must be made there too.
    const int height = startConditions ? 70 : 46;
    std::vector<ControlTemplate> controls = {
        {kUnnumbered, Frame, "Параметры лога измерений", 7, y, 314, height},
        {kLogParametersRead, Button, kReadText, kLogButtonX, y + 10, kLogButtonWidth,
         kButtonHeight},
        {kLogParametersWrite, Button, "Записать", kLogButtonX, y + 27, kLogButtonWidth,
         kButtonHeight},
    };
    constexpr std::string_view kCaptions[] = {"P1", "P2", "P3", "Период опроса"};
    // The period list is put after the three parameter lists to match the caption order, although
    // its id, 1103, lies between theirs.
    constexpr int kLists[] = {kLogParameterLists[0], kLogParameterLists[1], kLogParameterLists[2],
                              kLogPeriodList};
    for (int k = 0; k < 4; ++k) {
        const auto n = static_cast<size_t>(k);
        controls.push_back(
            {kUnnumbered, Static, kCaptions[n], LogListX(k), y + 12, kLogListWidth, 8});
        // These lists get no items from the template, unlike the start condition and channel lists
        // below.
        controls.push_back(
            {kLists[n], DropDownList, "", LogListX(k), y + 22, kLogListWidth, kControlHeight});
    }
    if (startConditions) {
        controls.push_back({kUnnumbered, Static, "Условие запуска", LogListX(0), y + 40,
                            kLogListStep + kLogListWidth, 8});
        // Spans two list columns, 60 + 56 = 116 units from 14 to 130, so the channel list goes
        // into the third column at 134.
        controls.push_back({kLogStartCondition, DropDownList, "начало нагрева\nстабилизация",
                            LogListX(0), y + 50, kLogListStep + kLogListWidth, kControlHeight});
        controls.push_back({kUnnumbered, Static, "канал", LogListX(2), y + 40, kLogListWidth, 8});
        controls.push_back({kLogChannel, DropDownList, "PLT\nCAT", LogListX(2), y + 50,
                            kLogListWidth, kControlHeight});
        controls.push_back({kPowerLogStart, Button, "Создать", kLogButtonX, y + 50, kLogButtonWidth,
                            kButtonHeight});
    }
    return controls;
}

// The log list with its count and buttons, from top to the panel's bottom.
std::vector<ControlTemplate> LogControls(int top, bool semiStart) {
    // The list and the box both reach down to kPanelBottom, so their heights shrink as top grows:
    // with top = 150 the list runs from 162 to 252, and with 174 from 186 to 252, 6 units above
    // the box's end.
    std::vector<ControlTemplate> controls = {
        {kUnnumbered, Frame, "Лог измерений", 7, top, 314, kPanelBottom - top},
        {kLogList, ListView, "", kLabelX, top + 12, kLogButtonX - kLabelX - 6,
         kPanelBottom - top - 18},
        {kLogCount, Static, "", kLogButtonX, top + 12, kLogButtonWidth, kControlHeight,
         control_style::kBorder | control_style::kCenter},
    };
    // Buttons are collected first and placed afterwards, so leaving out the start button closes
    // the gap instead of keeping an empty place.
    std::vector<std::pair<int, std::string_view>> buttons;
    if (semiStart) {
        buttons.emplace_back(kSemiLogStart, "Создать");
    }
    buttons.emplace_back(kLogRead, kReadText);
    buttons.emplace_back(kLogSave, "Сохранить");
    buttons.emplace_back(kLogGraph, "График");
    // With top = 150 the four buttons start at 180, 197, 214 and 231. With top = 174 the three
    // start at 204, 221 and 238 and end at 252; a fourth would cross the box's bottom at 258.
    int y = top + 30;
    for (const auto& [id, text] : buttons) {
        controls.push_back({id, Button, text, kLogButtonX, y, kLogButtonWidth, kButtonHeight});
        y += kRowStep;
    }
    return controls;
}

// The box of log parameters ends at 100 + 46 = 146, so the log starts at 150. This page has its
// start button among the log's buttons.
const std::vector<ControlTemplate> kSemiLogControls =
    Joined(Joined(HeaterControls("400", "100", "50", "0"), LogParameterControls(false)),
           LogControls(kLogParametersTop + 50, true));
// The start conditions push the log down to 174. Their block already holds the start button, hence
// the false for the log.
const std::vector<ControlTemplate> kTCatpwrLogControls =
    Joined(Joined(HeaterControls("450", "10", "200", "0"), LogParameterControls(true)),
           LogControls(kLogParametersTop + 74, false));

// --- the rest ---

constexpr ControlTemplate kEmptyControls[] = {
    {kUnnumbered, Static, "Настройки отсутствуют", 7, 130, 314, 10, control_style::kCenter},
};

// One list serves both tab hosts; the tab control fills the whole panel.
constexpr ControlTemplate kSelectControls[] = {
    {kTabs, Tab, "", 0, 0, kPanelWidth, kPanelHeight},
};

// K0..K4 as read and to write, the buttons under them, the profiles beside them.
constexpr int kCoefficientY = 20;
// Leaves 3 units between the 13-unit fields.
constexpr int kCoefficientStep = 16;
constexpr int kPolyValueX = 24;
constexpr int kPolyEditX = 100;
constexpr int kPolyColumnWidth = 70;
constexpr int kProfileX = 182;
constexpr int kProfileWidth = 90;

// K0 to K4 lie at 20, 36, 52, 68 and 84. An index of 5 gives the first line below them, 100, which
// is used to place the buttons.
constexpr int CoefficientY(int k) {
    return kCoefficientY + k * kCoefficientStep;
}

// Set 2 units lower than the fields, so that the 8-unit text is roughly level with their 13-unit
// height.
constexpr ControlTemplate Coefficient(int k, std::string_view label) {
    return {kUnnumbered, Static, label, 7, CoefficientY(k) + 2, 14, 8};
}

// Value and edit ids alternate, which is why the step is two: K3 is read into 1146 + 3 * 2 = 1152
// and edited in 1153.
constexpr ControlTemplate CoefficientValue(int k) {
    return {kFirstCoefficientValue + k * kCoefficientIdStep,
            Static,
            "",
            kPolyValueX,
            CoefficientY(k),
            kPolyColumnWidth,
            kControlHeight,
            control_style::kBorder | control_style::kCenter};
}

// The last edit, K4, has id 1155. A sixth coefficient would take 1156 for its value, which is
// already the write button.
constexpr ControlTemplate CoefficientEdit(int k) {
    return {kFirstCoefficientEdit + k * kCoefficientIdStep,
            Edit,
            "",
            kPolyEditX,
            CoefficientY(k),
            kPolyColumnWidth,
            kControlHeight,
            control_style::kFraction};
}

constexpr ControlTemplate kPolyControls[] = {
    {kUnnumbered, Static, "В сенсоре", kPolyValueX, 8, kPolyColumnWidth, 8, control_style::kCenter},
    {kUnnumbered, Static, "Новые", kPolyEditX, 8, kPolyColumnWidth, 8, control_style::kCenter},
    Coefficient(0, "K0"),
    CoefficientValue(0),
    CoefficientEdit(0),
    Coefficient(1, "K1"),
    CoefficientValue(1),
    CoefficientEdit(1),
    Coefficient(2, "K2"),
    CoefficientValue(2),
    CoefficientEdit(2),
    Coefficient(3, "K3"),
    CoefficientValue(3),
    CoefficientEdit(3),
    Coefficient(4, "K4"),
    CoefficientValue(4),
    CoefficientEdit(4),
    {kPolyRead, Button, "Прочитать", kPolyValueX, CoefficientY(5) + 4, kPolyColumnWidth,
     kButtonHeight},
    {kPolyWrite, Button, "Записать", kPolyEditX, CoefficientY(5) + 4, kPolyColumnWidth,
     kButtonHeight},
    {kUnnumbered, Static, "Профиль", kProfileX, 8, kProfileWidth, 8},
    {kProfiles, ComboBox, "", kProfileX, kCoefficientY, kProfileWidth, kControlHeight},
    {kPolySave, Button, "Сохранить", kProfileX, CoefficientY(1) + 4, kProfileWidth, kButtonHeight},
};

// The span only views the controls, so pass arrays or vectors that live as long as the template,
// such as those at namespace scope above, and not the temporary result of a builder function.
constexpr DialogTemplate Panel(int id, std::span<const ControlTemplate> controls) {
    return {.id = id, .caption = "", .cx = kPanelWidth, .cy = kPanelHeight, .controls = controls};
}

}  // namespace

// Templates built from vectors depend on those vectors being filled already, which the order
// within this file ensures. Static initialisers in other files have no such order and should not
// read these templates.
const DialogTemplate kIntdlgElchemTemplate = Panel(IDD_INTDLG_ELCHEM, kElchemControls);
const DialogTemplate kIntdlgOksikTemplate = Panel(IDD_INTDLG_OKSIK, kOksikControls);
const DialogTemplate kIntdlgOptoTemplate = Panel(IDD_INTDLG_OPTO, kOptoControls);
const DialogTemplate kIntdlgTCatBrdgTemplate = Panel(IDD_INTDLG_TCATBRDG, kTCatBrdgControls);
const DialogTemplate kIntdlgSemiTemplate = Panel(IDD_INTDLG_SEMI, kSemiControls);
const DialogTemplate kIntdlgTCatpwrTemplate = Panel(IDD_INTDLG_TCATPWR, kTCatpwrControls);
const DialogTemplate kIntdlgEmptyTemplate = Panel(IDD_INTDLG_EMPTY, kEmptyControls);
const DialogTemplate kIntdlgSelectSemiTemplate = Panel(IDD_INTDLG_SELECT_SEMI, kSelectControls);
const DialogTemplate kIntdlgSelectTCatpwrTemplate =
    Panel(IDD_INTDLG_SELECT_TCATPWR, kSelectControls);
// The heater pages have the full panel size too, but place nothing below kPanelBottom, because the
// tabs take part of the height.
const DialogTemplate kIntdlgSemiLogTemplate = Panel(IDD_INTDLG_SEMI_LOG, kSemiLogControls);
const DialogTemplate kIntdlgTCatpwrLogTemplate = Panel(IDD_INTDLG_TCATPWR_LOG, kTCatpwrLogControls);
// Built without Panel because it is a dialog with its own caption and size: the buttons end at 118
// and the profile column at 272, inside 280 by 126.
const DialogTemplate kIntdlgElchemPolyTemplate{.id = IDD_INTDLG_ELCHEM_POLY,
                                               .caption = "Параметры полинома термокоррекции",
                                               .cx = 280,
                                               .cy = 126,
                                               .controls = kPolyControls};
