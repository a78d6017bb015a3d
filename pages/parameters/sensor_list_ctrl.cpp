/*
 * Keeps the sensor page's write grid in step with the profile record and with what was read. Edits
 * go through OnValue into the selected channel's part of the profile, and the cell is then filled
 * again from the profile, so it shows the stored value. Sensor and channel data arrive separately,
 * each with its own flag, and those flags travel with the data into the checks, the write sets and
 * the comparison that marks differing rows. The two dates live only in their cells and are read
 * from there when a write is built.
 */
#include "pages/parameters/sensor_list_ctrl.h"

#include <QDate>

#include "commissioning/apply_plan.h"
#include "domain/sensor_type.h"
#include "platform/grid_column_trait.h"
#include "platform/utf8_text.h"

namespace {

using namespace sensor_rows;

// The rows column 3 shows for a channel block, from the enabled row on.
constexpr int kChannelReadRows = kRowCount - kEnabledRow;

// The passport entries column 3 shows, by row.
constexpr std::pair<int, PlainEntry SensorData::*> kPassportRows[] = {
    {kAnalyteRow, &SensorData::CA},         {kUnitRow, &SensorData::UT},
    {kHighLimitRow, &SensorData::CH},       {kLowLimitRow, &SensorData::CL},
    {kManufacturerRow, &SensorData::IM},    {kProductionDateRow, &SensorData::DS},
    {kCalibrationDateRow, &SensorData::CD}, {kSerialRow, &SensorData::IS},
};

// The row of each item a profile applies, by the item's key.
constexpr std::pair<const char*, int> kItemRows[] = {
    {"analyte", kAnalyteRow},
    {"units", kUnitRow},
    {"upper-limit", kHighLimitRow},
    {"lower-limit", kLowLimitRow},
    {"manufacturer", kManufacturerRow},
    {"polling", kEnabledRow},
    {"autocalibration", kAutocalibrationRow},
    {"poll-type", kPollTypeRow},
    {"display-units", kDisplayUnitRow},
    {"upper-threshold-1", kFirstThresholdRow},
    {"upper-threshold-2", kFirstThresholdRow + 1},
    {"lower-threshold-1", kFirstThresholdRow + 2},
    {"lower-threshold-2", kFirstThresholdRow + 3},
};

// A key without a row gives nothing, which compares unequal to every row number in RowDiffers.
std::optional<int> RowOfItem(const std::string& key) {
    for (const auto& [name, row] : kItemRows) {
        if (key == name) {
            return row;
        }
    }
    return std::nullopt;
}

}  // namespace

SensorListCtrl::SensorListCtrl(QWidget* parent, WindowHandle page, ProfileRecord& edited)
    : ParameterListCtrl(parent, page, edited) {}

// The rows must exist before their editors are set. The range list made here follows the analyte
// held at this moment; FillDefaults replaces it whenever the column is filled.
void SensorListCtrl::Build() {
    std::vector<StringId> names;
    for (int row = 0; row < kRowCount; ++row) {
        names.push_back(RowAt(row).name);
    }
    BuildRows(names);
    for (int row = 0; row < kRowCount; ++row) {
        switch (RowAt(row).editor) {
            case Editor::Serial:
                SetRowTrait(row, SerialTrait());
                break;
            case Editor::Date:
                SetRowTrait(row, std::make_shared<GridColumnTraitDate>());
                break;
            case Editor::List:
                SetRowTrait(row, ListTrait(ListTexts(row, Sensor().casIndex)));
                break;
            case Editor::Number:
                SetRowTrait(row, std::make_shared<CGridColumnTraitEditFloat>());
                break;
            case Editor::Text:
                SetRowTrait(row, std::make_shared<GridColumnTraitEdit>(kManufacturerLength));
                break;
            case Editor::Header:
                break;
        }
    }
    // Written in the date editor's own format. FillWriteColumn leaves these two cells alone, so a
    // date typed later outlasts a change of channel.
    const QString today = QDate::currentDate().toString(Utf8(GridColumnTraitDate::kFormat));
    SetItemText(kProductionDateRow, kWriteColumn, today);
    SetItemText(kCalibrationDateRow, kWriteColumn, today);
}

sensor_rows::ReadValues SensorListCtrl::ReadValues() const {
    return {sensorData, sensorDataRead, deviceData, channelDataRead};
}

void SensorListCtrl::FillWriteColumn() {
    ShowSerial();
    SetText(kManufacturerRow, kWriteColumn, Sensor().manufacturer);
    for (const int row : {kEnabledRow, kAutocalibrationRow, kPollTypeRow}) {
        SetText(row, kWriteColumn, WriteText(Sensor(), row));
    }
    FillDefaults();
    ResetStatusImages();
}

// The rows that follow the analyte and range: its list texts, units, limits, thresholds.
void SensorListCtrl::FillDefaults() {
    // Each analyte has its own number of ranges, so the list is rebuilt with the texts; otherwise
    // an entry could be chosen that the current analyte does not have.
    SetRowTrait(kRangeRow, ListTrait(ListTexts(kRangeRow, Sensor().casIndex)));
    for (const int row :
         {kAnalyteRow, kRangeRow, kUnitRow, kHighLimitRow, kLowLimitRow, kDisplayUnitRow}) {
        SetText(row, kWriteColumn, WriteText(Sensor(), row));
    }
    for (int row = kFirstThresholdRow; row < kRowCount; ++row) {
        SetText(row, kWriteColumn, WriteText(Sensor(), row));
    }
}

void SensorListCtrl::FillSensorColumn(const SensorData& read) {
    for (const auto& [row, entry] : kPassportRows) {
        const PlainEntry& value = read.*entry;
        // An entry that was not read blanks its cell, so no value of an earlier sensor stays
        // behind. The range row has no passport entry and is not filled here.
        SetText(row, kReadColumn, value.valid != 0 ? value.texts[0] : std::string());
    }
    sensorData = read;
    sensorDataRead = true;
    // The repaint covers cells whose text did not change: the poll type row's background depends
    // on the sensor type just read.
    viewport()->update();
}

void SensorListCtrl::FillChannelColumn(const DeviceData& read) {
    const auto index = static_cast<size_t>(channel);
    const bool valid = read.channelValid[index];
    const auto texts = ChannelTexts(read.channelBlocks[index]);
    for (int row = 0; row < kChannelReadRows; ++row) {
        SetText(kEnabledRow + row, kReadColumn,
                valid ? texts[static_cast<size_t>(row)] : std::string());
    }
    // channelDataRead records that an answer came, even when this channel's block is not valid and
    // its cells were left blank.
    deviceData = read;
    channelDataRead = true;
}

void SensorListCtrl::ClearReadColumn() {
    // Only the flags are reset; sensorData and deviceData keep their old contents, so code using
    // them must look at the flags first.
    sensorDataRead = false;
    channelDataRead = false;
    EmptyReadColumn();
    viewport()->update();
}

void SensorListCtrl::ShowWriteStatus(const WriteStatusTable& status) {
    // Rows of an unchecked group keep their image, since nothing of that group was sent.
    if (profile.wrSensor) {
        for (size_t item = 0; item < kSensorWriteItems; ++item) {
            if (const auto row = RowOfSensorItem(item)) {
                ShowStatus(*row, status[item]);
            }
        }
    }
    if (profile.wrModbus) {
        // The channel's settings share a single status item, so all its rows show the same result:
        // channel 3 takes the item at kFirstChannelItem + 3.
        const WriteStatus channelStatus = status[kFirstChannelItem + static_cast<size_t>(channel)];
        for (int row = kEnabledRow; row < kRowCount; ++row) {
            ShowStatus(row, channelStatus);
        }
    }
}

bool SensorListCtrl::Writable() const {
    // The sensor must have been read in either case. The sensor group alone is then enough, while
    // the channel group also needs a known sensor type and the channel data: with only wrModbus
    // checked and channelDataRead false, the result is false.
    return sensorDataRead && (profile.wrSensor || (SensorType(ReadValues()).has_value() &&
                                                   channelDataRead && profile.wrModbus));
}

std::optional<StringId> SensorListCtrl::UnitProblem() const {
    return sensor_rows::UnitProblem(profile, channel, ReadValues());
}

std::optional<sensor_rows::WriteSets> SensorListCtrl::BuildWriteSets() const {
    const std::string production = ItemText(kProductionDateRow, kWriteColumn).toStdString();
    const std::string calibration = ItemText(kCalibrationDateRow, kWriteColumn).toStdString();
    return sensor_rows::BuildWriteSets({profile, channel, serial, production, calibration},
                                       ReadValues());
}

// Only heated sensors poll economically; the others always poll the standard way.
bool SensorListCtrl::PollTypeFixed() const {
    // While the type is unknown the row does not count as fixed, so it is not greyed before a
    // sensor has been read.
    const auto type = SensorType(ReadValues());
    return type && !IsHeatedType(*type);
}

std::optional<QColor> SensorListCtrl::OnCellBackground(int row, int column) const {
    if (row == kPollTypeRow && PollTypeFixed()) {
        return kNotWrittenColour;
    }
    return ParameterListCtrl::OnCellBackground(row, column);
}

std::optional<bool> SensorListCtrl::HeaderChecked(int row) const {
    if (row == kSensorHeaderRow) {
        return profile.wrSensor;
    }
    if (row == kChannelHeaderRow) {
        return profile.wrModbus;
    }
    return std::nullopt;
}

// A row other than the sensor header sets the channel group's check, so only header rows may be
// passed.
void SensorListCtrl::SetHeaderChecked(int row, bool checked) {
    (row == kSensorHeaderRow ? profile.wrSensor : profile.wrModbus) = checked;
}

bool SensorListCtrl::RowWritten(int row) const {
    return InSensorGroup(row) ? profile.wrSensor : profile.wrModbus;
}

// Stores the edit first and then shows the stored value, so a typed limit comes back in the
// one-decimal form in which it is written. A new analyte or range also resets units, limits and
// thresholds in ChooseEntry, hence the refill of all dependent rows.
void SensorListCtrl::OnValue(int row, int entry) {
    switch (RowAt(row).editor) {
        case Editor::List:
            ChooseEntry(Sensor(), row, entry);
            break;
        case Editor::Number:
        case Editor::Text:
            TypeValue(Sensor(), row, ItemText(row, kWriteColumn).toStdString());
            break;
        case Editor::Serial:
        case Editor::Date:  // checked when written; nothing is stored
        case Editor::Header:
            // Returns before the refill: WriteText has no text for these rows and would blank the
            // cell just edited.
            return;
    }
    if (row == kAnalyteRow || row == kRangeRow) {
        FillDefaults();
    } else {
        SetText(row, kWriteColumn, WriteText(Sensor(), row));
    }
}

std::optional<Quantity> SensorListCtrl::CellQuantity(int row, int column) const {
    return column == kWriteColumn ? RowQuantity(Sensor(), row) : std::nullopt;
}

// The same comparison as a profile applied from the command line, item by item.
bool SensorListCtrl::RowDiffers(int row) const {
    // Works on a copy, so the user's own group checks stay as they are.
    ProfileRecord both = profile;  // compared whether or not its groups are checked
    both.wrSensor = true;
    both.wrModbus = true;
    for (const commissioning::ApplyItem& item :
         commissioning::SensorApplyItems(both, channel, ReadValues(), {})) {
        // An empty value before means there is nothing to compare with and is no difference:
        // "10.0" against a wanted "20.0" marks the row, "" against "20.0" does not. Rows without a
        // key in kItemRows, such as the serial number and the dates, are never marked.
        if (RowOfItem(item.key) == row && !item.before.empty() && item.before != item.wanted) {
            return true;
        }
    }
    return false;
}
