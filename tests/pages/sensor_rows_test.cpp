/*
 * Checks what BuildWriteSets makes of the data read and the groups requested: whether it returns
 * sets, and which items are enabled in them. The first test runs a table of cases, each built from
 * fresh in-memory structures. The second keeps its inputs between two calls and changes one field,
 * so the results differ only by that field. No instrument or engine takes part.
 */
#include "pages/parameters/sensor_rows.h"

#include <gtest/gtest.h>

#include "device/raw_bytes.h"
#include "modbus/register_map.h"

namespace {

using namespace sensor_rows;

// What was read of channel 1, and the request of the grid, changed case by case.
struct WriteSetCase {
    const char* name;
    bool sensorRead = true;
    bool typeRead = true;
    bool channelValid = true;
    bool wrSensor = true;
    bool wrModbus = true;
    int serial = 42;
    const char* production = "05.03.2024";
    // Says whether BuildWriteSets returns a value. The two expectations after it are compared only
    // then, so refused cases leave them at their defaults.
    bool built = true;
    bool sensorItems = true;
    bool channelBlock = true;
};

TEST(SensorRowsTest, WriteSetsNeedWhatTheyAreBuiltOver) {
    // The serial 100000000 is refused while the sensor group is requested, yet with wrSensor false
    // the sets are built and the channel block stays enabled.
    const WriteSetCase cases[] = {
        {.name = "all read"},
        {.name = "sensor not read",
         .sensorRead = false,
         .sensorItems = false,
         .channelBlock = false},
        {.name = "no type", .typeRead = false, .channelBlock = false},
        {.name = "channel block invalid", .channelValid = false, .channelBlock = false},
        {.name = "no group",
         .wrSensor = false,
         .wrModbus = false,
         .sensorItems = false,
         .channelBlock = false},
        {.name = "bad date", .production = "31.02.2024", .built = false},
        {.name = "nine digits", .serial = 100000000, .built = false},
        {.name = "nine digits, channel only",
         .wrSensor = false,
         .serial = 100000000,
         .sensorItems = false},
    };
    for (const WriteSetCase& c : cases) {
        SensorData sensor;
        // The text stays "Elchem" in each case; only the number beside it, 1 or 0, tells whether
        // the type was read.
        sensor.KS = {{"Elchem"}, c.typeRead ? 1 : 0};
        DeviceData device;
        device.channelValid[0] = c.channelValid;
        ProfileRecord profile;
        profile.wrSensor = c.wrSensor;
        profile.wrModbus = c.wrModbus;
        const auto sets = BuildWriteSets({profile, 0, c.serial, c.production, "06.03.2024"},
                                         {sensor, c.sensorRead, device, true});
        ASSERT_EQ(sets.has_value(), c.built) << c.name;
        if (sets) {
            EXPECT_EQ(AnySensorItemEnabled(sets->sensor), c.sensorItems) << c.name;
            EXPECT_EQ(sets->device.writeChannel[0], c.channelBlock) << c.name;
            EXPECT_FALSE(AnyInstrumentItemEnabled(sets->device)) << c.name;
        }
    }
}

// With only the channel group, the display unit follows the unit the instrument holds.
TEST(SensorRowsTest, DisplayUnitFollowsTheUnitAsRead) {
    SensorData sensor;
    sensor.KS = {{"Elchem"}, 1};
    DeviceData device;
    device.channelValid[0] = true;
    device.channelBlocks[0][channel_block::kUnits] = 3;
    ProfileRecord profile;
    profile.wrSensor = false;
    const auto sets = BuildWriteSets({profile, 0, 42, "", ""}, {sensor, true, device, true});
    ASSERT_TRUE(sets.has_value());
    EXPECT_EQ(sets->device.channelBlocks[0][channel_block::kDisplayUnits], 3);
    // The block still holds 3, so the 0 expected below can only come from printCode.
    profile.sensors[0].printCode = 0;
    const auto chosen = BuildWriteSets({profile, 0, 42, "", ""}, {sensor, true, device, true});
    EXPECT_EQ(chosen->device.channelBlocks[0][channel_block::kDisplayUnits], 0);
}

}  // namespace
