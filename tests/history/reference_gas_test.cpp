// The doubts about a calibration point's reference that need the engineer's word.
#include "history/reference_gas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Handed to CheckReference as the current time, so the expiry rows do not depend on the machine's
// clock; both constants are in seconds.
constexpr int64_t kNow = 1'800'000'000;
constexpr int64_t kDay = 86400;

using W = ReferenceWarning;

TEST(ReferenceGas, DoubtsAboutTheCylinderAgainstTheChannel) {
    const SensorRange no{"NO", "мг/м3", 0, 30};
    const ReferenceGas good{.gas = "NO",
                            .concentration = "25",
                            .units = "мг/м3",
                            .cylinder = "X-4",
                            .certificate = "",
                            .expires = kNow,  // good through its day
                            .technician = ""};
    struct Case {
        const char* name;
        ReferenceGas reference;
        SensorRange channel;
        std::string value;
        // Compared as a whole vector, so a missing, extra or reordered warning fails the row.
        std::vector<W> warnings;
    };
    // Each call edits its own copy of good, so no row sees another row's change.
    const auto with = [&](auto change) {
        ReferenceGas r = good;
        change(r);
        return r;
    };
    // The last two rows expect no warnings because there is nothing to compare: an unknown gas
    // name is not a mismatch, and an empty channel raises no doubt even with the value 0 against a
    // concentration of 25.
    const Case cases[] = {
        {"as it should be", good, no, "25", {}},
        {"by CAS number", with([](ReferenceGas& r) { r.gas = "10102-43-9"; }), no, "25", {}},
        {"letter case aside", with([](ReferenceGas& r) { r.gas = "no"; }), no, "25", {}},
        {"expired yesterday",
         with([](ReferenceGas& r) { r.expires = kNow - kDay; }),
         no,
         "25",
         {W::Expired}},
        // CO at 30 ppm for a channel of NO in mg/m3, for a value of 25.5.
        {"another gas and units",
         with([](ReferenceGas& r) {
             // The value 25.5 is 4.5 away from 30, or 15 % of the range, yet OtherValue is not
             // expected: numbers of different gases and units are not compared.
             r.gas = "CO";
             r.concentration = "30";
             r.units = "ppm";
         }),
         no,
         "25.5",
         {W::OtherAnalyte, W::OtherUnits}},
        // 1.5 off on a range of 30 is 5 %: on the tolerance; 1.6 is beyond.
        {"value on the tolerance", good, no, "26.5", {}},
        {"value beyond the tolerance", good, no, "26.6", {W::OtherValue}},
        {"a gas the table does not know",
         with([](ReferenceGas& r) { r.gas = "N2"; }),
         no,
         "25",
         {}},
        {"channel not known", with([](ReferenceGas& r) { r.gas = "CO"; }), SensorRange{}, "0", {}},
    };
    for (const Case& c : cases) {
        // The 5 is the tolerance in percent of the channel's range, not of the concentration.
        EXPECT_EQ(CheckReference(c.reference, c.channel, c.value, 5, kNow), c.warnings) << c.name;
    }
    const std::vector<W> all = {W::Expired, W::OtherAnalyte, W::OtherUnits, W::OtherValue};
    // One line for each warning in the order given, with no line break after the last.
    EXPECT_EQ(ReferenceWarningsText(all),
              "срок годности баллона истек\n"
              "компонент баллона не тот, что у канала\n"
              "единицы баллона не те, что у канала\n"
              "значение эталона отличается от концентрации баллона больше допуска");
}

TEST(ReferenceGas, NamesOfAnalytesAndUnits) {
    EXPECT_EQ(NamedAnalyte("CH4"), 7);
    // A CAS number is accepted in place of a name, and spaces around it are ignored.
    EXPECT_EQ(NamedAnalyte(" 630-08-0 "), 14);
    EXPECT_FALSE(NamedAnalyte("воздух").has_value());
    EXPECT_EQ(UnitDisplayText("LEL"), "%НКПР");
    EXPECT_EQ(UnitDisplayText("мг/м3"), "мг/м3");
    // An unknown unit gives an empty result instead of being passed through, while text already in
    // display form comes back unchanged.
    EXPECT_FALSE(UnitDisplayText("mg").has_value());
}

}  // namespace
