#include "tools/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/device_write_request.h"

namespace {

std::string Joined(const std::vector<std::string>& args) {
    std::string joined;
    for (const auto& a : args) {
        joined += a + " ";
    }
    return joined;
}

TEST(CliOptions, ReadsLinkTimingAndCommand) {
    const auto serial = ParseCliOptions({"--serial", "/dev/pts/7", "--baud", "38400", "--trace",
                                         "t.log", "--read-pause", "3", "poll", "4"});
    ASSERT_EQ(serial.error, "");
    EXPECT_EQ(serial.options.serialPath, "/dev/pts/7");
    EXPECT_EQ(serial.options.baud, 38400);
    EXPECT_EQ(serial.options.tracePath, "t.log");
    EXPECT_EQ(serial.options.readPauseMs, 3);
    EXPECT_EQ(serial.options.attemptPauseMs, 500);
    EXPECT_EQ(serial.options.command, CliCommand::Poll);
    EXPECT_EQ(serial.options.pollCycles, 4);

    const auto tcp =
        ParseCliOptions({"--tcp", "10.1.2.3:502", "--unit", "17", "write-device", "serial=1", "x"});
    ASSERT_EQ(tcp.error, "");
    EXPECT_EQ(tcp.options.tcpAddress, 0x0A010203U);
    EXPECT_EQ(tcp.options.tcpPort, 502);
    EXPECT_EQ(tcp.options.unit, 17);
    EXPECT_EQ(tcp.options.assignments, (std::vector<std::string>{"serial=1", "x"}));

    const auto profile = ParseCliOptions({"profile", "check", "a.ini"});
    ASSERT_EQ(profile.error, "");  // profiles need no link
    EXPECT_EQ(profile.options.command, CliCommand::ProfileCheck);
    EXPECT_EQ(profile.options.profileFile, "a.ini");
}

TEST(CliOptions, RefusesWhatItCannotRun) {
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"read-device"},
        {"--tcp", "127.0.0.1:502"},
        {"--tcp", "127.0.0.1:502", "--serial", "/dev/x", "read-device"},
        {"--tcp", "127.0.0.1", "read-device"},
        {"--tcp", "host.example:502", "read-device"},
        {"--tcp", "127.0.0.1:0", "read-device"},
        {"--serial", "/dev/x", "--baud", "4800", "read-device"},
        {"--tcp", "127.0.0.1:502", "--unit", "248", "read-device"},
        {"--tcp", "127.0.0.1:502", "read-device", "extra"},
        {"--tcp", "127.0.0.1:502", "write-device"},
        {"--tcp", "127.0.0.1:502", "poll", "0"},
        {"--tcp", "127.0.0.1:502", "poll"},
        {"--tcp", "127.0.0.1:502", "--cycle", "-1", "poll", "1"},
        {"--tcp", "127.0.0.1:502", "erase-all"},
        {"profile", "load", "a.ini"},
        {"--verbose", "profile", "show", "a.ini"},
    };
    for (const auto& args : refused) {
        EXPECT_NE(ParseCliOptions(args).error, "") << Joined(args);
    }
    EXPECT_TRUE(ParseCliOptions({"--help"}).options.help);
}

TEST(DeviceWriteRequest, ReadsItemsAndDeviceBlockWords) {
    const DeviceWriteParse parsed =
        ParseDeviceWrite({"address=12", "clock=now", "verification-date=29.02.2024", "serial=AB12",
                          "clear-journals=1", "sleep=0", "maintenance-date=01.01.1970"});
    ASSERT_EQ(parsed.error, "");
    const DeviceWriteSet& set = parsed.request.set;
    EXPECT_TRUE(set.writeUnitAddress && set.setClock && set.writeVerificationDate &&
                set.writeSerialNumber && set.clearJournals && set.writeDeviceBlock);
    EXPECT_EQ(set.newUnitAddress, 12U);
    EXPECT_EQ(set.verificationDate, 1709164800U);  // 2024-02-29 00:00
    EXPECT_EQ(set.serialNumber, "AB12");

    RawBlock read{};
    read[kUnitAddressByte] = 3;
    read[4 * kBrightnessWord] = 6;
    read[4 * kSleepDelayWord] = 9;
    const RawBlock written = WithWords(read, parsed.request);
    EXPECT_EQ(DeviceBlockWord(written, kSleepDelayWord), 0U);
    EXPECT_EQ(DeviceBlockWord(written, kBrightnessWord), 6U);  // not named: as read
    // Written after the address register, the block must not move the address back.
    EXPECT_EQ(DeviceBlockWord(written, kUnitAddressWord), 12U);
}

TEST(DeviceWriteRequest, RefusesBadItems) {
    const char* refused[] = {"address=0",
                             "address=248",
                             "address=x",
                             "clock=12:00",
                             "serial=",
                             "clear-journals=yes",
                             "sleep=-1",
                             "sleep=1.5",
                             "brightness",
                             "maintenance-date=31.13.2024",
                             "verification-date=2024-01-01",
                             "colour=red",
                             "=5"};
    for (const char* item : refused) {
        EXPECT_NE(ParseDeviceWrite({item}).error, "") << item;
    }
}

}  // namespace
