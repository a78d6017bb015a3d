// Loop points from sensor entries, the loop file line, the cycle wait and what counts as a
// request to poll.
#include <gtest/gtest.h>

#include <algorithm>

#include "device/loop_point.h"

namespace {

using std::chrono::milliseconds;

// One valid slot gives the time, its value and 29 empty fields. The 30 separators each stand
// before a field, so the line ends in a newline without a trailing separator.
TEST(LoopPointTest, FileLineHasTimeThenThirtyFieldsWithDecimalCommas) {
    SensorCalibrationLoopMeasurementsPoint point;
    point.values[0] = 12.5f;
    point.valid[0] = 1;
    std::tm local{};
    local.tm_year = 2024 - 1900;
    // Months count from 0, so 2 is March and prints as 03.
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 14;
    local.tm_min = 3;
    local.tm_sec = 7;
    // A negative flag leaves it to mktime to decide whether daylight saving applies, so the
    // expected local time holds in whichever zone the test runs.
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    EXPECT_EQ(LoopLogLine(point, when),
              "2024.03.05 14:03:07;12,5000" + std::string(29, ';') + "\n");
}

TEST(LoopPointTest, EachSlotHasItsOwnPrecision) {
    const std::pair<size_t, const char*> cases[] = {{1, "3,1"},   {3, "3,14"},    {8, "3,142"},
                                                    {12, "3,14"}, {17, "3,1416"}, {31, "3,1416"}};
    for (const auto& [slot, text] : cases) {
        SensorCalibrationLoopMeasurementsPoint point;
        // This value tells rounding from cutting: three decimals give 3,142 and four give 3,1416,
        // where cutting would give 3,141 and 3,1415.
        point.values[slot] = 3.14159f;
        point.valid[slot] = 1;
        const std::string line = LoopLogLine(point, 0);
        // Slots 18 and 19 have no field: slot 20 is the 19th field.
        const size_t field = slot < 18 ? slot + 1 : slot - 1;
        size_t at = 0;
        // Field 0 is the time, so field n starts after the n-th separator. Slot 1 is field 2,
        // found by skipping the time and slot 0.
        for (size_t k = 0; k < field; ++k) {
            at = line.find(';', at) + 1;
        }
        // Slot 31 is field 30, the last one, and ends at the newline instead of a separator.
        EXPECT_EQ(line.substr(at, line.find_first_of(";\n", at) - at), text) << slot;
    }
}

TEST(LoopPointTest, PointTakesPolledValidEntriesOnly) {
    LoopSettings settings;
    settings.pollConcentration = 1;
    settings.pollVoltages = 1;
    settings.pollCatalyticTemperatures = 1;
    settings.pollHumidity = 1;  // polled but answered with its error form
    settings.pollExtraValues = 1;
    SensorData data;
    data.DT = {{"1.25"}, 1, "", 0};
    data.DV = {{"512"}, 1};  // read, but not asked for
    data.PV = {{"0.1", "0.2", "0.3"}, 1};
    data.TH = {{"301.5", "298.0"}, 1, "", 0};
    data.SH = {{""}, 0, "NA", 1};
    std::array<std::string, kExtraValueCount> extra{};
    extra[2] = "7.5";

    const SensorCalibrationLoopMeasurementsPoint p = BuildLoopPoint(settings, data, extra);
    std::vector<size_t> set;
    for (size_t s = 0; s < p.valid.size(); ++s) {
        if (p.valid[s]) {
            set.push_back(s);
        }
    }
    // DT fills slot 0, PV slots 5 to 7 and TH slots 11 and 12. Extra values start at slot 20, so
    // extra[2] lands in 22, while the empty extra texts set nothing. Comparing the whole list also
    // catches a slot set by mistake.
    EXPECT_EQ(set, (std::vector<size_t>{0, 5, 6, 7, 11, 12, 22}));
    EXPECT_FLOAT_EQ(p.values[0], 1.25f);
    EXPECT_FLOAT_EQ(p.values[7], 0.3f);
    EXPECT_FLOAT_EQ(p.values[12], 298.0f);
    EXPECT_FLOAT_EQ(p.values[22], 7.5f);
}

TEST(LoopPointTest, CycleWaitsTheRestOfItsPeriod) {
    const struct {
        int32_t period;
        milliseconds elapsed;
        bool first;
        milliseconds wait;
    } cases[] = {
        {1000, milliseconds(0), true, milliseconds(1000)},
        {1000, milliseconds(5000), true, milliseconds(1000)},  // the first waits in full
        {1000, milliseconds(300), false, milliseconds(700)},
        {1000, milliseconds(1000), false, milliseconds(0)},
        {1000, milliseconds(2500), false, milliseconds(0)},
        {-5, milliseconds(0), false, milliseconds(0)},
    };
    for (const auto& c : cases) {
        // After the first cycle the wait is period minus elapsed, 1000 - 300 = 700, and it stops
        // at zero for an overrun or a negative period.
        EXPECT_EQ(LoopWait(c.period, c.elapsed, c.first), c.wait) << c.period << " " << c.first;
    }
}

TEST(LoopPointTest, RawReadingAloneRequestsNoPolling) {
    LoopSettings settings;
    settings.cyclicRawReading = 1;
    settings.writeFile = 1;
    EXPECT_FALSE(RequestsPolling(settings));
    settings.pollExtraValues = 1;
    EXPECT_TRUE(RequestsPolling(settings));
    // Fresh settings, so that cyclicMode is the one flag set and must request polling by itself.
    LoopSettings cyclic;
    cyclic.cyclicMode = 1;
    EXPECT_TRUE(RequestsPolling(cyclic));
}

}  // namespace
