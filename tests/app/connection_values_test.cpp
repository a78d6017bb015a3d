/*
 * Checks the rules behind the connection dialog without opening a window. Values become field
 * texts through FormFromValues and come back through ValuesFromForm; IsConnectionUsable applies
 * the rule of the link type, and JudgeConnectionOk weighs the entered values against those in
 * force. Its outcome is to stay open, to report no change or to store. Numbers are carried through
 * unclipped, so that the rules, and not the conversion, decide about values out of range.
 */
#include "app/connection_values.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kAddress = 0x0A000005;  // 10.0.0.5
// A stored number that names no link type.
constexpr LinkType kUnnamedLinkType = static_cast<LinkType>(2);

// The serial members are 0 and 9600, which is what a form with a blank port number and rate index
// 0 turns into, so the result can be compared with a network form's values.
ConnectionValues Network(uint32_t address, int port, int unit) {
    return {LinkType::Network, 0, 9600, address, port, unit};
}

// The unit is 1, so a form expected to equal this needs "1" in its unit field even though the link
// is serial.
ConnectionValues Serial(int port, int baud) {
    return {LinkType::Serial, port, baud, 0, 0, 1};
}

struct UsableCase {
    const char* name;
    ConnectionValues values;
    bool usable;
};

class UsableTest : public testing::TestWithParam<UsableCase> {};

TEST_P(UsableTest, FollowsTheLinkTypesRule) {
    EXPECT_EQ(IsConnectionUsable(GetParam().values), GetParam().usable);
}

// The rows stand on both sides of each limit: ports 1 to 65535, units 1 to 247, a serial number
// above 0. NoLink has good values everywhere and still fails, because no link type is chosen. Unit
// 0x101 is 257, whose low byte alone would pass as 1. A link type outside the named ones has no
// rule to break, so even all zeros are usable.
INSTANTIATE_TEST_SUITE_P(
    Rules, UsableTest,
    testing::Values(UsableCase{"NoLink", {LinkType::None, 3, 9600, kAddress, 502, 1}, false},
                    UsableCase{"SerialWithoutPort", Serial(0, 9600), false},
                    UsableCase{"SerialNegativePort", Serial(-2, 9600), false},
                    UsableCase{"SerialPort1", Serial(1, 9600), true},
                    UsableCase{"NetworkAddress0", Network(0, 502, 1), false},
                    UsableCase{"NetworkPort0", Network(kAddress, 0, 1), false},
                    UsableCase{"NetworkPort65535", Network(kAddress, 65535, 1), true},
                    UsableCase{"NetworkPort65536", Network(kAddress, 65536, 1), false},
                    UsableCase{"NetworkUnit0", Network(kAddress, 502, 0), false},
                    UsableCase{"NetworkUnit247", Network(kAddress, 502, 247), true},
                    UsableCase{"NetworkUnit248", Network(kAddress, 502, 248), false},
                    UsableCase{"NetworkUnit257IsNoByteOf1", Network(kAddress, 502, 0x101), false},
                    UsableCase{"OtherLinkType", {kUnnamedLinkType, 0, 0, 0, 0, 0}, true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ConnectionFormTest, OpensWithTheStoredValuesOrEmptyFields) {
    // Rate 38400 is index 2 of the list, and the numbers become plain text.
    ConnectionForm full = FormFromValues({LinkType::Network, 4, 38400, kAddress, 1502, 17});
    EXPECT_EQ(full, (ConnectionForm{LinkType::Network, "4", 2, kAddress, "1502", "17"}));

    // What the dialog cannot show opens as not set: the unnamed link type as None, the unlisted
    // rate as index 0, and port 65536, like the zeros, as a blank field.
    ConnectionForm empty = FormFromValues({kUnnamedLinkType, 0, 57600, 0, 65536, 0});
    EXPECT_EQ(empty, (ConnectionForm{LinkType::None, "", 0, 0, "", ""}));
}

struct OkCase {
    const char* name;
    ConnectionForm form;
    ConnectionOk outcome;
    // What the form must turn into before it is judged; the outcome is then judged on these
    // values.
    ConnectionValues entered;
};

class ConnectionOkTest : public testing::TestWithParam<OkCase> {};

// The values in force while the dialog is open.
const ConnectionValues kCurrent = Serial(1, 19200);

// Checks the conversion on its own first, so a wrong outcome can be traced either to reading the
// form or to judging it.
TEST_P(ConnectionOkTest, TakesTheFormAndJudgesIt) {
    const ConnectionValues entered = ValuesFromForm(GetParam().form);
    EXPECT_EQ(entered, GetParam().entered);
    EXPECT_EQ(JudgeConnectionOk(entered, kCurrent), GetParam().outcome);
}

// Blank texts read as 0 and are then refused where the link needs them. Out-of-range numbers such
// as 300 and 70000 arrive whole. Rate index -1, nothing selected, reads as 9600; that differs from
// the 19200 in force, so the case is stored, while index 1 gives 19200 and counts as unchanged.
INSTANTIATE_TEST_SUITE_P(Rules, ConnectionOkTest,
                         testing::Values(OkCase{"NoChoice",
                                                {LinkType::None, "3", 0, kAddress, "502", "1"},
                                                ConnectionOk::kStayOpen,
                                                {LinkType::None, 3, 9600, kAddress, 502, 1}},
                                         OkCase{"WifiAddress0",
                                                {LinkType::Network, "", 0, 0, "502", "1"},
                                                ConnectionOk::kStayOpen,
                                                Network(0, 502, 1)},
                                         OkCase{"UnitId300IsNoUnit",
                                                {LinkType::Network, "", 0, kAddress, "502", "300"},
                                                ConnectionOk::kStayOpen,
                                                Network(kAddress, 502, 300)},
                                         OkCase{"UnitId256IsNoUnit",
                                                {LinkType::Network, "", 0, kAddress, "502", "256"},
                                                ConnectionOk::kStayOpen,
                                                Network(kAddress, 502, 256)},
                                         OkCase{"Port70000",
                                                {LinkType::Network, "", 0, kAddress, "70000", "1"},
                                                ConnectionOk::kStayOpen,
                                                Network(kAddress, 70000, 1)},
                                         OkCase{"EmptyPort",
                                                {LinkType::Network, "", 0, kAddress, "", "1"},
                                                ConnectionOk::kStayOpen,
                                                Network(kAddress, 0, 1)},
                                         OkCase{"Port502",
                                                {LinkType::Network, "", 0, kAddress, "502", "1"},
                                                ConnectionOk::kStore,
                                                Network(kAddress, 502, 1)},
                                         OkCase{"SerialEmptyPort",
                                                {LinkType::Serial, "", 1, 0, "", ""},
                                                ConnectionOk::kStayOpen,
                                                {LinkType::Serial, 0, 19200, 0, 0, 0}},
                                         OkCase{"NoRateSelectedIs9600",
                                                {LinkType::Serial, "1", -1, 0, "", "1"},
                                                ConnectionOk::kStore,
                                                Serial(1, 9600)},
                                         OkCase{"SameValues",
                                                {LinkType::Serial, "1", 1, 0, "", "1"},
                                                ConnectionOk::kUnchanged,
                                                Serial(1, 19200)}),
                         [](const auto& test) { return std::string(test.param.name); });

// The way from values to form and back must lose nothing, or OK on an untouched dialog would count
// as a change.
TEST(ConnectionFormTest, UnchangedFormGivesTheCancelResult) {
    const ConnectionValues current = Network(kAddress, 502, 1);
    EXPECT_EQ(JudgeConnectionOk(ValuesFromForm(FormFromValues(current)), current),
              ConnectionOk::kUnchanged);
}

// The exception to the lossless round trip: 57600 opens as index 0 and reads back as 9600, so an
// untouched form is stored.
TEST(ConnectionFormTest, UnlistedRateOpensAs9600AndIsStoredSo) {
    const ConnectionValues current = Serial(2, 57600);
    const ConnectionForm form = FormFromValues(current);
    EXPECT_EQ(form.baudIndex, 0);
    const ConnectionValues entered = ValuesFromForm(form);
    EXPECT_EQ(entered.baudRate, 9600);
    EXPECT_EQ(JudgeConnectionOk(entered, current), ConnectionOk::kStore);
}

}  // namespace
