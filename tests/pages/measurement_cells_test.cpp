/*
 * Checks the helpers that turn raw device data into table cells, graph names and the empty-table
 * message, with no window or instrument involved. Each test fills a DeviceData or a
 * MeasurementSnapshot by hand and compares the returned text. The validity flags matter as much as
 * the values, since clearing one has to blank whatever depends on it.
 */
#include "pages/measurement/measurement_cells.h"

#include <gtest/gtest.h>

#include "device/raw_bytes.h"
#include "device/sensor_modbus_interface.h"

namespace {

// One configured channel reading 12.345, its analyte and units codes as given.
DeviceData OneChannel(uint8_t analyte, uint8_t units) {
    DeviceData data;
    data.deviceBlockValid = true;
    // The count is a little-endian 32-bit word inside the raw block, so the word index is
    // multiplied by 4 to get its byte offset.
    StoreLe32(data.deviceBlock, 4 * kChannelCountWord, 1);
    data.channelBlocks[0][channel_block::kAnalyte] = analyte;
    data.channelBlocks[0][channel_block::kDisplayUnits] = units;
    data.channelValid[0] = true;
    data.statusValid = true;
    data.valuesValid = true;
    data.channelValues[0] = 12.345f;
    return data;
}

TEST(MeasurementCells, UnknownCodesShowAQuestionMarkNeverAGarbageNumber) {
    EXPECT_EQ(ReadingCell(OneChannel(14, 1), 0), "12.3 мг/м3");
    // An unknown units code costs only the units; the number itself stays.
    EXPECT_EQ(ReadingCell(OneChannel(14, 9), 0), "12.3 ?");
    EXPECT_EQ(AnalyteCell(OneChannel(200, 1), 0), "?");
    EXPECT_EQ(GraphName(OneChannel(200, 9), 0), "?, ?");
    DeviceData unknownChannel = OneChannel(14, 1);
    unknownChannel.channelValid[0] = false;  // no units without its block
    EXPECT_EQ(ReadingCell(unknownChannel, 0), "12.3");
    EXPECT_EQ(AnalyteCell(unknownChannel, 0), "");
    EXPECT_EQ(GraphName(unknownChannel, 0), std::nullopt);
    DeviceData noStatus = OneChannel(14, 1);
    // The value is still valid here, but without a status the reading is withheld and the row
    // status falls back to 0.
    noStatus.statusValid = false;
    EXPECT_EQ(ReadingCell(noStatus, 0), "");
    EXPECT_EQ(RowStatus(noStatus, 0), 0);
}

TEST(MeasurementCells, EmptyChannelTableSaysWhyByLinkState) {
    // The three link failures carry valid values on purpose: the failure text must win over them.
    const struct {
        int linkState;
        bool valuesValid;
        StringId text;
        bool fill;
    } cases[] = {
        {NotConfigured, true, StringId::kMeasurementsPortNotConfigured, false},
        {OpenFailed, true, StringId::kMeasurementsPortOpenFailed, false},
        {LinkError, true, StringId::kMeasurementsLinkError, false},
        {kOpPollMeasurements, false, StringId::kJournalReading, false},
        {Ready, false, StringId::kMeasurementsNotRead, false},
        {Closed, false, StringId::kMeasurementsNotRead, false},
        {Ready, true, StringId::kMeasurementsNoSensors, true},
        {kOpPollMeasurements, true, StringId::kMeasurementsNoSensors, true},
    };
    for (const auto& c : cases) {
        MeasurementSnapshot snapshot;
        snapshot.linkState = c.linkState;
        snapshot.data.valuesValid = c.valuesValid;
        const ChannelTableMode mode = ChannelTableModeOf(snapshot);
        EXPECT_EQ(mode.emptyText, c.text) << c.linkState;
        EXPECT_EQ(mode.fill, c.fill) << c.linkState;
    }
}

}  // namespace
