// The shared table of write rule cases through the client's KEY=VALUE items.
#include <gtest/gtest.h>

#include <cstdio>

#include "commissioning/sensor_items.h"
#include "tests/commissioning/write_rule_cases.h"

namespace {

// The serial number as the page would write it, typed whole: nine digits stay nine.
std::string Digits(int serial) {
    char text[16];
    std::snprintf(text, sizeof text, "%08d", serial);
    return text;
}

TEST(WriteRuleCases, TheClientBuildsOrRefusesEachCase) {
    for (const write_rule_cases::WriteRuleCase& c : write_rule_cases::Cases()) {
        const SensorWriteParse parsed = ParseSensorWrite({
            "serial=" + Digits(c.serial),
            std::string("manufacture-date=") + c.production,
            std::string("calibration-date=") + c.calibration,
            std::string("analyte=") + c.formula,
            std::string("units=") + c.unitName,
            std::string("manufacturer=") + c.manufacturer,
        });
        ASSERT_EQ(parsed.error.empty(), c.accepted) << c.name << ": " << parsed.error;
        if (!parsed.error.empty()) {
            continue;
        }
        EXPECT_EQ(parsed.set.IS.value, c.serialText) << c.name;
        EXPECT_EQ(parsed.set.DS.value, c.productionText) << c.name;
        EXPECT_EQ(parsed.set.CD.value, c.calibrationText) << c.name;
        EXPECT_EQ(parsed.set.CA.value, c.cas) << c.name;
        EXPECT_EQ(parsed.set.UT.value, c.unitName) << c.name;
        EXPECT_EQ(parsed.set.IM.value, c.manufacturer) << c.name;
    }
}

}  // namespace
