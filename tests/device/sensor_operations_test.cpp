// ReadSensor, ReadSensorSettings and WriteSensor through the engine against the simulated
// instrument and its sensors, over loopback TCP and over a pseudo-terminal.
#include <gtest/gtest.h>

#include <map>

#include "resources/window_messages.h"
#include "tests/device/engine_fixture.h"
#include "tests/device/sim_instrument.h"
#include "tests/russian_locale.h"

namespace {

// Channel 1 holds the sensor under test; the others stay Elchem.
class SensorOperationsTest : public EngineFixture {
protected:
    // Builds a new instrument with the given type on its second channel and attaches the engine to
    // it. A test may call this several times. The disconnect comes first because emplace destroys
    // the previous instrument, which the engine could still be connected to. GetParam picks the
    // link, serial when true.
    void Use(const std::string& type) {
        engine.Disconnect();
        instrument.emplace(sim::InstrumentScenario{}, std::vector<std::string>{"Elchem", type});
        instrument->Attach(engine, GetParam());
        engine.Register(kWindow, MSG_LINK_STATE);
        engine.Register(kWindow, MSG_WRITE_STATUS);
    }
    // The bank counts channels from 1 and the engine from 0, so the engine's channel 1 is the
    // bank's channel 2.
    std::string SimValue(std::string_view mnemonic) { return instrument->bank.Value(2, mnemonic); }

    std::optional<SimInstrument> instrument;
};

TEST_P(SensorOperationsTest, ReadSensorFillsThePassportAndTheChannelBlock) {
    Use("Elchem");
    RunToEnd([&] { return engine.ReadSensor(1); });

    EXPECT_EQ(engine.LinkStateNow(), Ready);
    EXPECT_EQ(instrument->bank.SelectedChannel(), 2);
    const SensorData data = SensorSnapshot();
    // Each entry is compared with what the simulated sensor itself holds, not with fixed texts.
    // The pairs point into data, and the mnemonic names the entry in a failure message.
    for (const auto& [entry, mnemonic] :
         {std::pair{&data.IS, "IS"}, std::pair{&data.DS, "DS"}, std::pair{&data.CD, "CD"},
          std::pair{&data.CA, "CA"}, std::pair{&data.UT, "UT"}, std::pair{&data.CH, "CH"},
          std::pair{&data.CL, "CL"}, std::pair{&data.IM, "IM"}, std::pair{&data.KS, "KS"},
          std::pair{&data.SS, "SS"}, std::pair{&data.V1, "V1"}, std::pair{&data.C1, "C1"},
          std::pair{&data.V2, "V2"}, std::pair{&data.C2, "C2"}}) {
        EXPECT_EQ(entry->valid, 1) << mnemonic;
        EXPECT_EQ(entry->texts[0], SimValue(mnemonic)) << mnemonic;
    }
    EXPECT_EQ(data.S1.valid, 0);  // an ADC sensor keeps V1/V2, not S1/S2
    EXPECT_EQ(data.AV.valid, 0);  // not part of the passport
    auto engineData = engine.Data();
    EXPECT_TRUE(engineData->deviceData.channelValid[1]);
    // The channel's register block is read along with the sensor and must match the instrument's
    // copy in full.
    EXPECT_EQ(engineData->deviceData.channelBlocks[1], instrument->registers.ChannelBlock(1));
}

TEST_P(SensorOperationsTest, ChannelOutsideTheInstrumentIsRefused) {
    Use("Elchem");
    // The refusal is the return value itself, so no operation starts and there is nothing to run
    // to its end.
    EXPECT_FALSE(engine.ReadSensor(8));
    EXPECT_FALSE(engine.ReadSensorSettings(-1));
}

// Which entries each sensor type's settings read fills, and a sample of those it leaves.
struct TypeReads {
    const char* type;
    std::vector<std::string> filled;
    std::vector<std::string> untouched;
};

bool Filled(const SensorData& d, const std::string& name) {
    // The name K4 stands for element 4 of the K entry, whose elements each have their own valid
    // flag.
    const std::map<std::string, int32_t> flags = {
        {"AV", d.AV.valid}, {"RG", d.RG.valid}, {"UL", d.UL.valid}, {"K4", d.K.valid[4]},
        {"DT", d.DT.valid}, {"DV", d.DV.valid}, {"ST", d.ST.valid}, {"WH", d.WH.valid},
        {"TG", d.TG.valid}, {"PI", d.PI.valid}, {"R0", d.R0.valid}, {"LP", d.LP.valid},
        {"TH", d.TH.valid}, {"RP", d.RP.valid}, {"PV", d.PV.valid}, {"RH", d.RH.valid},
        {"PW", d.PW.valid}, {"SH", d.SH.valid}, {"BB", d.BB.valid}, {"DC", d.DC.valid},
        {"CP", d.CP.valid}, {"DW", d.DW.valid}, {"LE", d.LE.valid}, {"V1", d.V1.valid},
        {"S1", d.S1.valid}, {"C2", d.C2.valid}, {"IS", d.IS.valid}, {"SS", d.SS.valid},
        {"KS", d.KS.valid}, {"CH", d.CH.valid}, {"IM", d.IM.valid}};
    // A name absent from the table makes at() throw, so a misspelt name in a case cannot pass as
    // an entry left unread.
    return flags.at(name) != 0;
}

TEST_P(SensorOperationsTest, SettingsReadFollowsTheSensorType) {
    // The lists differ by type: Elchem reads UL and Oksik does not, Semi reads PV and TcatPWR does
    // not. Gadget gets KS, SS and IS but none of the sampled type-specific entries.
    const TypeReads cases[] = {
        {"Elchem", {"AV", "RG", "UL", "K4", "C2", "V1", "DT", "DV", "ST"}, {"WH", "LE", "S1"}},
        {"Oksik", {"AV", "RG", "K4", "V1", "DT", "ST"}, {"UL", "WH", "LE"}},
        {"Semi",
         {"WH", "TG", "PI", "S1", "R0", "LP", "DT", "ST", "TH", "RP", "PV", "RH", "PW", "SH"},
         {"AV", "V1", "LE", "DW"}},
        {"TcatBrdg", {"WH", "BB", "RG", "DC", "V1", "DT", "DV"}, {"ST", "TG", "LE"}},
        {"TcatPWR",
         {"WH", "TG", "CP", "PI", "S1", "R0", "LP", "DT", "TH", "RH", "DW"},
         {"AV", "PV"}},
        {"OptoMIP", {"KS", "SS", "IS", "LE"}, {"AV", "DT", "V1"}},
        {"Gadget", {"KS", "SS", "IS"}, {"AV", "DT", "V1", "WH", "LE"}},
    };
    for (const TypeReads& c : cases) {
        SCOPED_TRACE(c.type);
        // All cases share one engine, so the untouched lists also show that values of the previous
        // type do not linger: AV is filled for Oksik and must be unset for Semi right after.
        Use(c.type);
        RunToEnd([&] { return engine.ReadSensorSettings(1); });
        EXPECT_EQ(engine.LinkStateNow(), Ready);
        const SensorData data = SensorSnapshot();
        for (const std::string& name : c.filled) {
            EXPECT_TRUE(Filled(data, name)) << name;
        }
        for (const std::string& name : c.untouched) {
            EXPECT_FALSE(Filled(data, name)) << name;
        }
        EXPECT_FALSE(Filled(data, "CH"));  // passport entries other than KS, SS, IS stay out
    }
}

TEST_P(SensorOperationsTest, WholeAndSplitReadsShapeTheirFields) {
    Use("TcatPWR");
    RunToEnd([&] { return engine.ReadSensorSettings(1); });
    const SensorData twoHeaters = SensorSnapshot();
    // With two heaters the values sit in fields 0 and 2, and fields 1 and 3 stay empty.
    EXPECT_EQ(twoHeaters.R0.texts, (std::array<std::string, 4>{"10.20", "", "10.40", ""}));
    EXPECT_FALSE(twoHeaters.TH.texts[0].empty());
    EXPECT_FALSE(twoHeaters.TH.texts[1].empty());
    // No comma is left in the first field because the two heater temperatures are stored as
    // separate fields.
    EXPECT_EQ(twoHeaters.TH.texts[0].find(','), std::string::npos);
    EXPECT_EQ(twoHeaters.CP.texts, (std::array<std::string, 4>{"5", "30", "10", "450"}));
    EXPECT_EQ(twoHeaters.DW.valid, 1);
    EXPECT_FALSE(twoHeaters.DW.texts[2].empty());

    Use("Semi");
    RunToEnd([&] { return engine.ReadSensorSettings(1); });
    const SensorData oneHeater = SensorSnapshot();
    // The same entry with one heater uses field 0 alone.
    EXPECT_EQ(oneHeater.R0.texts, (std::array<std::string, 4>{"12.50", "", "", ""}));
    EXPECT_EQ(oneHeater.PI.texts, (std::array<std::string, 3>{"2.0", "0.5", "0.1"}));
    EXPECT_TRUE(oneHeater.TH.texts[1].empty());  // either request: the whole answer, one field
    EXPECT_EQ(oneHeater.DT.errorValid, 0);
}

TEST_P(SensorOperationsTest, SettingsReadEndsOnAFailedTypeRead) {
    Use("Elchem");
    // An override without an answer text keeps the instrument silent for that request. KS gives
    // the type, which decides what else to read, so here silence ends the operation with a link
    // error.
    instrument->Override("@RRKS");
    RunToEnd([&] { return engine.ReadSensorSettings(1); });
    EXPECT_EQ(engine.LinkStateNow(), LinkError);
    EXPECT_EQ(SensorSnapshot().SS.valid, 0);  // nothing read after the type
}

TEST_P(SensorOperationsTest, SilentPassportReadLeavesItsEntryEmptyAndGoesOn) {
    Use("Elchem");
    instrument->Override("@RRCD");
    RunToEnd([&] { return engine.ReadSensor(1); });
    // Unlike a silent type read, a silent passport entry does not fail the link, and C2 is still
    // filled.
    EXPECT_EQ(engine.LinkStateNow(), Ready);
    const SensorData data = SensorSnapshot();
    EXPECT_EQ(data.CD.valid, 0);
    EXPECT_TRUE(data.CD.texts[0].empty());
    EXPECT_EQ(data.C2.valid, 1);
}

TEST_P(SensorOperationsTest, ErrorAnswersAndShortFieldListsAreKeptApart) {
    Use("Semi");
    // In the error form the text after the comma is kept as errorText, so "63,xyz" leaves "xyz",
    // and the value texts stay empty.
    instrument->Override("@RRDT", "@ERDT 63,xyz");
    RunToEnd([&] { return engine.ReadSensorSettings(1); });
    SensorData data = SensorSnapshot();
    EXPECT_EQ(data.DT.valid, 0);
    EXPECT_TRUE(data.DT.texts[0].empty());
    EXPECT_EQ(data.DT.errorValid, 1);
    EXPECT_EQ(data.DT.errorText, "xyz");

    // This override takes the place of the one for DT, which is why DT answers normally below. Two
    // fields where three are expected drop the whole entry: neither 1.0 nor 2.0 is stored.
    instrument->Override("@RRPV", "@RAPV 1.0,2.0");  // three fields expected
    RunToEnd([&] { return engine.ReadSensorSettings(1); });
    data = SensorSnapshot();
    EXPECT_EQ(data.PV.valid, 0);
    EXPECT_EQ(data.PV.texts, (std::array<std::string, 3>{}));
    // A normal answer also clears the error flag left by the previous read.
    EXPECT_EQ(data.DT.errorValid, 0);  // answered normally again
    EXPECT_EQ(data.DT.valid, 1);
}

SensorWriteSet PassportWrite() {
    SensorWriteSet set;
    set.IS = {"00099911", 1};
    set.CD = {"01.02.2025", 1};
    set.CH = {12.345f, 1};
    set.CL = {0.04f, 1};
    set.LE = {4.4f, 1};
    set.IM = {"Tarvik", 1};
    return set;
}

// Under a Russian desktop's locale, as the tool runs for its users: numbers still travel
// with a decimal point.
TEST_P(SensorOperationsTest, PassportWriteStoresWhatTheSensorAcceptedInStatusOrder) {
    const RussianLocale russian;
    // Stops the test if the locale did not take effect, since under a decimal-point locale the
    // number checks would prove nothing.
    ASSERT_TRUE(russian.Active());
    Use("Semi");
    RunToEnd([&] { return engine.WriteSensor(1, PassportWrite(), {}); });

    EXPECT_EQ(engine.LinkStateNow(), Ready);
    EXPECT_EQ(SimValue("IS"), "00099911");
    EXPECT_EQ(SimValue("CH"), "12.3");  // one decimal on the wire
    EXPECT_EQ(SimValue("CL"), "0.0");
    EXPECT_EQ(SimValue("IM"), "Tarvik");
    const SensorData data = SensorSnapshot();
    EXPECT_EQ(data.CH.texts[0], "12.3");
    EXPECT_EQ(data.CH.valid, 1);
    EXPECT_EQ(data.DS.valid, 0);  // not written, not read
    using W = WriteStatus;
    const WriteStatusTable status = Statuses();
    // The positions are fixed: 0 is IS, 2 CD, 4 UT, 5 CH, 6 CL, 7 LE and 8 IM. Other tests here
    // index the status table by these numbers.
    const std::array<W, kSensorWriteItems> expected = {
        W::Written,      W::NotAttempted,
        W::Written,      W::NotAttempted,
        W::NotAttempted, W::Written,
        W::Written,      W::NotAttempted /* LE: not an optical sensor */,
        W::Written};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), status.begin()));
    // LE was requested with 4.4, so the sensor must still hold something else.
    EXPECT_NE(SimValue("LE"), "4.4");
}

TEST_P(SensorOperationsTest, OpticalSensorTakesTheExplosiveLimitFactor) {
    Use("OptoMIP");
    SensorWriteSet set;
    set.LE = {4.44f, 1};
    RunToEnd([&] { return engine.WriteSensor(1, set, {}); });
    // Item 7 is LE, which the same request leaves NotAttempted on a Semi sensor.
    EXPECT_EQ(Statuses()[7], WriteStatus::Written);
    EXPECT_EQ(SimValue("LE"), "4.4");
    EXPECT_EQ(SensorSnapshot().LE.texts[0], "4.4");
}

TEST_P(SensorOperationsTest, WriteWithoutAccessCodeFailsThatItemOnly) {
    Use("Elchem");
    engine.SetAccessCodes(kTestDeviceCode, "", kTestCalibrationCode);
    SensorWriteSet set;
    set.IS = {"00012345", 1};
    set.UT = {"ppm", 1};
    RunToEnd([&] { return engine.WriteSensor(1, set, {}); });
    // IS and UT go out in one operation; the failure of the first does not keep the second from
    // being written.
    EXPECT_EQ(Statuses()[0], WriteStatus::Failed);
    EXPECT_EQ(Statuses()[4], WriteStatus::Written);
    EXPECT_NE(SimValue("IS"), "00012345");
    // Starts false so that a true afterwards can come only from the call. The return value says
    // whether the write succeeded as a whole, the flag whether at least one item was written.
    bool someWritten = false;
    EXPECT_FALSE(engine.GetWriteOutcome(someWritten));
    EXPECT_TRUE(someWritten);
}

// The instrument refuses the device code: the sensor's own items are written, the channel
// block is not, and the outcome says so.
TEST_P(SensorOperationsTest, RefusedDeviceUnlockFailsTheChannelBlock) {
    Use("Elchem");
    engine.SetAccessCodes("wrong", kTestManufacturerCode, kTestCalibrationCode);
    SensorWriteSet set;
    set.UT = {"ppm", 1};
    DeviceWriteSet device;
    device.writeChannel[1] = true;
    // The block is the instrument's own current content, so the test does not depend on changed
    // values.
    device.channelBlocks[1] = instrument->registers.ChannelBlock(1);
    RunToEnd([&] { return engine.WriteSensor(1, set, device); });
    EXPECT_EQ(Statuses()[4], WriteStatus::Written);
    // Channel blocks have their own status items, found at kFirstChannelItem plus the channel
    // index.
    EXPECT_EQ(Statuses()[kFirstChannelItem + 1], WriteStatus::Failed);
    bool someWritten = false;
    EXPECT_FALSE(engine.GetWriteOutcome(someWritten));
    EXPECT_TRUE(someWritten);
}

// Runs every test above twice, over loopback TCP and over the pseudo-terminal, with the link named
// in the test's suffix.
INSTANTIATE_TEST_SUITE_P(Links, SensorOperationsTest, ::testing::Values(false, true),
                         [](const auto& link) { return link.param ? "Serial" : "Tcp"; });

}  // namespace
