// The shared table of write rule cases through the sensor page's grid values.
#include <gtest/gtest.h>

#include "pages/parameters/sensor_rows.h"
#include "tests/commissioning/write_rule_cases.h"

namespace {

using namespace sensor_rows;

TEST(WriteRuleCases, TheSensorPageBuildsOrRefusesEachCase) {
    SensorData sensor;
    sensor.KS = {{"Elchem"}, 1};
    DeviceData device;
    // Index 0 is used throughout: this valid channel, the profile's sensor entry and the channel
    // argument of the calls below must agree.
    device.channelValid[0] = true;
    for (const write_rule_cases::WriteRuleCase& c : write_rule_cases::Cases()) {
        ProfileRecord profile;
        profile.sensors[0].casIndex = c.analyte;
        profile.sensors[0].utCode = c.unit;
        profile.sensors[0].printCode = c.unit;
        profile.sensors[0].manufacturer = c.manufacturer;
        const ReadValues read{sensor, true, device, true};
        // A unit or manufacturer problem counts as a refusal and skips BuildWriteSets, so an empty
        // result can come from any of the three checks.
        const auto sets =
            UnitProblem(profile, 0, read) || ManufacturerProblem(profile, 0)
                ? std::nullopt
                : BuildWriteSets({profile, 0, c.serial, c.production, c.calibration}, read);
        // A mismatch ends the whole test, leaving later cases unrun; the case name tells which one
        // failed. A case refused as expected has no sets to compare and moves on.
        ASSERT_EQ(sets.has_value(), c.accepted) << c.name;
        if (!sets) {
            continue;
        }
        EXPECT_EQ(sets->sensor.IS.value, c.serialText) << c.name;
        EXPECT_EQ(sets->sensor.DS.value, c.productionText) << c.name;
        EXPECT_EQ(sets->sensor.CD.value, c.calibrationText) << c.name;
        EXPECT_EQ(sets->sensor.CA.value, c.cas) << c.name;
        EXPECT_EQ(sets->sensor.UT.value, c.unitName) << c.name;
        EXPECT_EQ(sets->sensor.IM.value, c.manufacturer) << c.name;
    }
}

}  // namespace
