/*
 * Checks how the words of a tarvik-cli command line turn into options and write requests, with no
 * instrument served. ParseCliOptions gets whole command lines, ParseDeviceWrite and
 * ParseSensorWrite get the name=value items of the two write commands, and TakeDeviceCode settles
 * which device code applies once its sources are known. An empty error means the input was
 * accepted, so tests of good input look at that before the values, while tests of bad input mostly
 * ask only that the error is not empty.
 */
#include "tools/cli_options.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "commissioning/device_items.h"
#include "commissioning/sensor_items.h"

namespace {

// Lets a failed check name the command line it was given. Each word is followed by a space, so an
// empty word shows up as two spaces in a row.
std::string Joined(const std::vector<std::string>& args) {
    std::string joined;
    for (const auto& a : args) {
        joined += a + " ";
    }
    return joined;
}

TEST(CliOptions, ReadsLinkTimingAndCommand) {
    const auto serial =
        ParseCliOptions({"--serial", "/dev/pts/7", "--baud", "38400", "--trace", "t.log",
                         "--read-pause", "3", "--turnaround", "4", "poll", "4"});
    ASSERT_EQ(serial.error, "");
    EXPECT_EQ(serial.options.serialPath, "/dev/pts/7");
    EXPECT_EQ(serial.options.baud, 38400);
    EXPECT_EQ(serial.options.tracePath, "t.log");
    EXPECT_EQ(serial.options.readPauseMs, 3);
    // No option on this line sets the attempt pause, so 500 ms is the default, and it must stand
    // while the read pause and the turnaround beside it are changed.
    EXPECT_EQ(serial.options.attemptPauseMs, 500);
    EXPECT_EQ(serial.options.turnaroundMs, 4);
    EXPECT_EQ(serial.options.command, CliCommand::Poll);
    EXPECT_EQ(serial.options.pollCycles, 4);
    EXPECT_FALSE(serial.options.fastPacing);
    // Pacing is a choice of two words, fast or standard, and without the option it is standard, as
    // the line above checks. Another word, such as quick, is among the refusals further down.
    EXPECT_TRUE(ParseCliOptions({"--serial", "/dev/x", "--pacing", "fast", "read-device"})
                    .options.fastPacing);
    EXPECT_FALSE(ParseCliOptions({"--serial", "/dev/x", "--pacing", "standard", "read-device"})
                     .options.fastPacing);

    const auto tcp =
        ParseCliOptions({"--tcp", "10.1.2.3:502", "--unit", "17", "write-device", "serial=1", "x"});
    ASSERT_EQ(tcp.error, "");
    // The address is packed into 32 bits with the first octet highest: 10, 1, 2 and 3 become 0x0A,
    // 0x01, 0x02 and 0x03, hence 0x0A010203.
    EXPECT_EQ(tcp.options.tcpAddress, 0x0A010203U);
    EXPECT_EQ(tcp.options.tcpPort, 502);
    EXPECT_EQ(tcp.options.unit, 17);
    // The words after write-device are kept as typed, even "x", which has no equals sign. For
    // write-sensor a bad item such as colour=red is already an error of ParseCliOptions, as a
    // later test shows.
    EXPECT_EQ(tcp.options.assignments, (std::vector<std::string>{"serial=1", "x"}));

    const auto profile = ParseCliOptions({"profile", "check", "a.ini"});
    ASSERT_EQ(profile.error, "");  // profiles need no link
    EXPECT_EQ(profile.options.command, CliCommand::ProfileCheck);
    EXPECT_EQ(profile.options.profileFile, "a.ini");
}

TEST(CliOptions, ReadsThePollOutputs) {
    // Zero cycles asks for a poll without an end. It is accepted here together with --prometheus
    // and --jsonl, while the bare "poll 0" is refused in the table of the next test.
    const auto forever = ParseCliOptions(
        {"--tcp", "127.0.0.1:502", "poll", "0", "--prometheus", "t.prom", "--jsonl"});
    ASSERT_EQ(forever.error, "");
    EXPECT_EQ(forever.options.pollCycles, 0);
    EXPECT_TRUE(forever.options.pollJsonl);
    EXPECT_EQ(forever.options.prometheusPath, "t.prom");

    const auto plain = ParseCliOptions({"--tcp", "127.0.0.1:502", "poll", "3"});
    ASSERT_EQ(plain.error, "");
    EXPECT_FALSE(plain.options.pollJsonl);
    EXPECT_FALSE(plain.options.prometheusPath);
}

TEST(CliOptions, RefusesWhatItCannotRun) {
    // The rows mostly differ from a good command line by a single fault, so a row that starts to
    // pass points at the rule that was lost: two links at once, a host name in place of an
    // address, port 0, or unit 248 where Modbus addresses end at 247.
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"read-device"},
        {"--tcp", "127.0.0.1:502"},
        {"--tcp", "127.0.0.1:502", "--serial", "/dev/x", "read-device"},
        {"--tcp", "127.0.0.1", "read-device"},
        {"--tcp", "host.example:502", "read-device"},
        {"--tcp", "127.0.0.1:0", "read-device"},
        {"--serial", "/dev/x", "--baud", "4800", "read-device"},
        {"--serial", "/dev/x", "--pacing", "quick", "read-device"},
        {"--serial", "/dev/x", "--turnaround", "-1", "read-device"},
        {"--tcp", "127.0.0.1:502", "--unit", "248", "read-device"},
        {"--tcp", "127.0.0.1:502", "read-device", "extra"},
        {"--tcp", "127.0.0.1:502", "write-device"},
        {"--tcp", "127.0.0.1:502", "poll", "0"},
        {"--tcp", "127.0.0.1:502", "poll"},
        {"--tcp", "127.0.0.1:502", "poll", "2", "--prometheus"},
        {"--tcp", "127.0.0.1:502", "poll", "2", "--csv", "x"},
        {"--tcp", "127.0.0.1:502", "--cycle", "-1", "poll", "1"},
        {"--tcp", "127.0.0.1:502", "erase-all"},
        {"profile", "load", "a.ini"},
        {"--verbose", "profile", "show", "a.ini"},
    };
    for (const auto& args : refused) {
        EXPECT_NE(ParseCliOptions(args).error, "") << Joined(args);
    }
    // The help flag is read from a line that has neither link nor command. Only the flag is
    // checked here, not the error.
    EXPECT_TRUE(ParseCliOptions({"--help"}).options.help);
}

// Every value of write-internal by the typed-number rule of its kind, as it goes out.
TEST(CliOptions, WriteInternalValuesGoOutWithAPoint) {
    struct Case {
        std::vector<std::string> words;  // after write-internal CH
        std::vector<std::string> sent;   // empty: refused
    };
    // The first word is the number of the internal item and the rest are its values, as many as
    // the item takes: three for 30, one for 38. Numbers 0 and 40 are outside the list, and item 39
    // takes 8 but not 9.
    const Case cases[] = {
        {{"38", "4,4"}, {"4.4"}},
        {{"3", " 12.5 "}, {"12.5"}},
        {{"30", "0,5", "+50", "-0,25"}, {"0.5", "50", "-0.25"}},
        {{"5", "1"}, {"1"}},
        {{"39", "8"}, {"8"}},
        {{"5", "12,5"}, {}},  // a list choice is whole
        {{"1", "abc"}, {}},
        {{"15", "12,5,1"}, {}},
        {{"15", "1e3"}, {}},
        {{"15", ""}, {}},
        {{"38", "4,4", "1"}, {}},  // one value too many
        {{"30", "1", "2"}, {}},    // PI takes three
        {{"39", "9"}, {}},
        {{"0", "1"}, {}},
        {{"40", "1"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--tcp", "127.0.0.1:502", "write-internal", "1"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const CliOptionsResult parsed = ParseCliOptions(args);
        // An empty sent list marks a row that must be refused, so an error is expected exactly
        // where that list is empty. Values are compared for accepted rows only.
        EXPECT_EQ(parsed.error.empty(), !c.sent.empty()) << Joined(args) << parsed.error;
        if (!c.sent.empty()) {
            EXPECT_EQ(parsed.options.sensorTexts, c.sent) << Joined(args);
        }
    }
}

TEST(DeviceWriteRequest, ReadsItemsAndDeviceBlockWords) {
    // Address, clock, verification date, serial number and journal clear each raise a flag of
    // their own. Sleep is a word inside the device block, so naming it asks for the block to be
    // written.
    const DeviceWriteParse parsed =
        ParseDeviceWrite({"address=12", "clock=now", "verification-date=29.02.2024", "serial=AB12",
                          "clear-journals=1", "sleep=0", "maintenance-date=01.01.1970"});
    ASSERT_EQ(parsed.error, "");
    const DeviceWriteSet& set = parsed.request.set;
    EXPECT_TRUE(set.writeUnitAddress && set.setClock && set.writeVerificationDate &&
                set.writeSerialNumber && set.clearJournals && set.writeDeviceBlock);
    EXPECT_EQ(set.newUnitAddress, 12U);
    // 1709164800 seconds are 19782 whole days of 86400, so the date has to be taken as midnight
    // UTC and not in the local time of the machine.
    EXPECT_EQ(set.verificationDate, 1709164800U);  // 2024-02-29 00:00
    EXPECT_EQ(set.serialNumber, "AB12");

    // Stands in for a block just read from the instrument. A word takes four bytes, lowest first,
    // so a small number put at byte 4 * word sets that word: brightness 6 reads back as 6.
    // WithWords lays the named words over this block, which is why a read has to come before a
    // write.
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
    // Each item is passed alone, so the error can come only from it. The address runs from 1 to
    // 247, as 0 is the Modbus broadcast and 248 lies past the last unit. Dates have one form,
    // day.month.year, so 2024-01-01 fails as well as a thirteenth month.
    const char* refused[] = {"address=0",
                             "address=248",
                             "address=x",
                             "clock=12:00",
                             "serial=",
                             "serial=123456789",  // the instrument holds eight characters
                             "clear-journals=yes",
                             "sleep=-1",
                             "sleep=1.5",
                             "sleep=1,5",
                             "address=0x10",
                             "brightness",
                             "maintenance-date=31.13.2024",
                             "verification-date=2024-01-01",
                             "colour=red",
                             "=5"};
    for (const char* item : refused) {
        EXPECT_NE(ParseDeviceWrite({item}).error, "") << item;
    }
}

TEST(SensorWriteRequest, PutsEachItemInTheSensorsForm) {
    // Items go in as an engineer types them and come out in the sensor's form: 05.03.2024 as
    // 05:03:24, CH4 as its CAS number 74-82-8, and 2,5 as the number 2.5. The blanks around 4.4
    // are dropped.
    const SensorWriteParse parsed = ParseSensorWrite(
        {"serial=00012345", "manufacture-date=05.03.2024", "calibration-date=29.02.2024",
         "analyte=CH4", "units=LEL", "upper-limit=100", "lower-limit=2,5", "lel-factor= 4.4 ",
         "manufacturer=Tarvik Lab"});
    ASSERT_EQ(parsed.error, "");
    const SensorWriteSet& set = parsed.set;
    EXPECT_EQ(set.IS.value, "00012345");
    // Two digits of the year are left, so the century cannot be read back from the sensor's form.
    // A date in 1999 is among the refusals of the next test.
    EXPECT_EQ(set.DS.value, "05:03:24");
    EXPECT_EQ(set.CD.value, "29:02:24");
    EXPECT_EQ(set.CA.value, "74-82-8");
    EXPECT_EQ(set.UT.value, "LEL");
    EXPECT_FLOAT_EQ(set.CH.value, 100.0f);
    EXPECT_FLOAT_EQ(set.CL.value, 2.5f);
    EXPECT_FLOAT_EQ(set.LE.value, 4.4f);
    EXPECT_EQ(set.IM.value, "Tarvik Lab");
    EXPECT_TRUE(set.IS.enabled && set.DS.enabled && set.CD.enabled && set.CA.enabled &&
                set.UT.enabled && set.CH.enabled && set.CL.enabled && set.LE.enabled &&
                set.IM.enabled);

    // An analyte may also be given by its CAS number, which goes through unchanged. Items that
    // were not named stay disabled, so the request does not touch what the sensor holds for them.
    const SensorWriteSet one = ParseSensorWrite({"analyte=7782-44-7"}).set;
    EXPECT_EQ(one.CA.value, "7782-44-7");
    EXPECT_FALSE(one.IS.enabled || one.CH.enabled || one.LE.enabled || one.IM.enabled);
}

TEST(SensorWriteRequest, RefusesBadItems) {
    // A serial number needs eight digits: seven are too few, and seven with a letter do not count.
    // 29.02.2023 fails because 2023 is no leap year. A comma or a carriage return in the
    // manufacturer is refused, as in the sensor's text lines a comma parts values and a line end
    // parts commands.
    const char* refused[] = {"serial=1234567",
                             "serial=1234567x",
                             "manufacture-date=29.02.2023",
                             "manufacture-date=01.01.1999",
                             "calibration-date=01.13.2024",
                             "calibration-date=01:01:24",
                             "analyte=XYZ",
                             "units=%",
                             "upper-limit=",
                             "lower-limit=1,5,1",
                             "upper-limit=1e3",
                             "lel-factor=inf",
                             "serial=0x123456",
                             "manufacturer=",
                             "manufacturer=A,B",
                             "manufacturer=A\r",
                             "serial",
                             "colour=red"};
    for (const char* item : refused) {
        // The good item goes first, so the test also shows that one bad item fails the whole
        // request and not just itself.
        EXPECT_NE(ParseSensorWrite({"units=ppm", item}).error, "") << item;
    }
}

TEST(CliOptions, ReadsTheSensorWriteAndHeaterLogCommands) {
    const auto write =
        ParseCliOptions({"--tcp", "127.0.0.1:502", "write-sensor", "3", "units=ppm"});
    ASSERT_EQ(write.error, "");
    EXPECT_EQ(write.options.command, CliCommand::WriteSensor);
    // Channels are typed from 1 and kept from 0: 3 becomes 2 here, and 4 becomes 3 for the heater
    // log below.
    EXPECT_EQ(write.options.sensorChannel, 2);
    EXPECT_EQ(write.options.assignments, std::vector<std::string>{"units=ppm"});

    const auto log =
        ParseCliOptions({"--tcp", "127.0.0.1:502", "heater-log", "4", "--log", "2,0,4,20"});
    ASSERT_EQ(log.error, "");
    EXPECT_EQ(log.options.command, CliCommand::HeaterLog);
    EXPECT_EQ(log.options.sensorChannel, 3);
    // The fourth number goes out one lower than typed, so 20 becomes 19. With 1,2,3,3 it would
    // drop to 2, below the third number, and that line is refused in the table below.
    EXPECT_EQ(log.options.sensorTexts, (std::vector<std::string>{"2", "0", "4", "19"}));

    const std::vector<std::vector<std::string>> refused = {
        {"write-sensor", "1"},
        {"write-sensor", "9", "units=ppm"},
        {"write-sensor", "1", "units=ppm", "colour=red"},
        {"heater-log"},
        {"heater-log", "1", "--log"},
        {"heater-log", "1", "--log", "0,0,0,10"},
        {"heater-log", "1", "--log", "7,0,0,10"},
        {"heater-log", "1", "--log", "1,2,3,3"},
        {"heater-log", "1", "--log", "1,2,3"},
        {"heater-log", "1", "--period", "1,2,3,10"},
    };
    // The row is copied and not referenced, because the link is inserted in front of it. With a
    // good link in place the refusal has to come from the command's own words.
    for (auto args : refused) {
        args.insert(args.begin(), {"--tcp", "127.0.0.1:502"});
        EXPECT_NE(ParseCliOptions(args).error, "") << Joined(args);
    }
}

// The reference goes out as the sensor takes it, by the rule of typed numbers; the gas and the
// watch of the reading come from the options, the defaults where none is given.
TEST(CliOptions, ReadsTheCalibrateCommand) {
    const auto plain = ParseCliOptions({"--tcp", "127.0.0.1:502", "calibrate", "2", "c1", " 0 "});
    ASSERT_EQ(plain.error, "");
    const CalibrateOptions& byDefault = plain.options.calibrate;
    EXPECT_EQ(plain.options.command, CliCommand::Calibrate);
    EXPECT_EQ(plain.options.sensorChannel, 1);
    EXPECT_EQ(byDefault.point, "c1");
    EXPECT_EQ(byDefault.value, "0");
    EXPECT_EQ(byDefault.waitStableSeconds, 120);
    // Defaults are compared with a fresh WitnessLimits and not with plain numbers, so the command
    // line and the limits cannot drift apart, and a new default there needs no change here.
    EXPECT_EQ(byDefault.limits.stability.windowSeconds, WitnessLimits{}.stability.windowSeconds);
    EXPECT_EQ(byDefault.limits.settleLimitMs, WitnessLimits{}.settleLimitMs);
    EXPECT_FALSE(byDefault.reference.expires.has_value());
    EXPECT_FALSE(byDefault.acceptReferenceWarnings);

    // Gives every calibrate option at once, with values that differ from one another, so an option
    // stored in a neighbour's field shows. Channel 8 is the last one that can be named.
    const auto full = ParseCliOptions({"--tcp",
                                       "127.0.0.1:502",
                                       "calibrate",
                                       "8",
                                       "temp",
                                       "21,5",
                                       "--gas",
                                       "CO",
                                       "--concentration",
                                       "25,5",
                                       "--units",
                                       "ppm",
                                       "--cylinder",
                                       "A-17",
                                       "--certificate",
                                       "C-301",
                                       "--expires",
                                       "31.12.2027",
                                       "--technician",
                                       "Petrov",
                                       "--wait-stable",
                                       "40",
                                       "--period",
                                       "200",
                                       "--window",
                                       "5",
                                       "--settle",
                                       "60",
                                       "--accept-reference-warnings"});
    ASSERT_EQ(full.error, "");
    const CalibrateOptions& c = full.options.calibrate;
    EXPECT_EQ(full.options.sensorChannel, 7);
    EXPECT_EQ(c.point, "temp");
    EXPECT_EQ(c.value, "21.5");
    EXPECT_EQ(c.reference.gas, "CO");
    EXPECT_EQ(c.reference.concentration, "25.5");
    EXPECT_EQ(c.reference.units, "ppm");
    EXPECT_EQ(c.reference.cylinder, "A-17");
    EXPECT_EQ(c.reference.certificate, "C-301");
    EXPECT_EQ(c.reference.expires, ExpiryDay("31.12.2027"));
    EXPECT_EQ(c.reference.technician, "Petrov");
    EXPECT_TRUE(c.acceptReferenceWarnings);
    EXPECT_EQ(c.waitStableSeconds, 40);
    EXPECT_EQ(c.periodMs, 200);
    EXPECT_EQ(c.limits.stability.windowSeconds, 5);
    // --settle is typed in seconds and kept in milliseconds, so 60 becomes 60000. The period is
    // passed on as given, in milliseconds, and the window and the wait stay in seconds.
    EXPECT_EQ(c.limits.settleLimitMs, 60000);

    // Point names are matched exactly, so C1 fails where c1 passes. The window must be a whole
    // number, a wait of 0 is refused, and a period of 10 is refused where 200 is accepted above.
    const std::vector<std::vector<std::string>> refused = {
        {"calibrate", "1", "c1"},
        {"calibrate", "0", "c1", "5"},
        {"calibrate", "1", "c3", "5"},
        {"calibrate", "1", "C1", "5"},
        {"calibrate", "1", "c1", "5,5,5"},
        {"calibrate", "1", "c1", "five"},
        {"calibrate", "1", "c1", "5", "--gas"},
        {"calibrate", "1", "c1", "5", "--expires", "2027-12-31"},
        {"calibrate", "1", "c1", "5", "--concentration", "25 ppm"},
        {"calibrate", "1", "c1", "5", "--units", "mg"},
        {"calibrate", "1", "c1", "5", "--wait-stable", "0"},
        {"calibrate", "1", "c1", "5", "--period", "10"},
        {"calibrate", "1", "c1", "5", "--window", "1.5"},
        {"calibrate", "1", "c1", "5", "--colour", "red"},
    };
    for (auto args : refused) {
        args.insert(args.begin(), {"--tcp", "127.0.0.1:502"});
        EXPECT_NE(ParseCliOptions(args).error, "") << Joined(args);
    }
}

TEST(CliOptions, ReadsTheJournalFileOptions) {
    const auto csv = ParseCliOptions({"--tcp", "127.0.0.1:502", "read-journal", "measurements",
                                      "--only-exceedances", "--csv", "me.csv"});
    ASSERT_EQ(csv.error, "");
    EXPECT_EQ(csv.options.command, CliCommand::ReadJournal);
    EXPECT_EQ(csv.options.csvPath, "me.csv");
    EXPECT_TRUE(csv.options.onlyExceedances);
    const auto plain = ParseCliOptions({"--tcp", "127.0.0.1:502", "read-journal", "events"});
    ASSERT_EQ(plain.error, "");
    EXPECT_FALSE(plain.options.csvPath);
    EXPECT_FALSE(plain.options.onlyExceedances);

    // --only-exceedances goes with the measurements journal: both the events and the averages rows
    // refuse it. One journal has to be named, as "all" is not a choice.
    const std::vector<std::vector<std::string>> refused = {
        {"read-journal", "events", "--csv"},
        {"read-journal", "events", "--only-exceedances"},
        {"read-journal", "averages", "--only-exceedances"},
        {"read-journal", "measurements", "--filter"},
        {"read-journal", "all"},
    };
    for (auto args : refused) {
        args.insert(args.begin(), {"--tcp", "127.0.0.1:502"});
        EXPECT_NE(ParseCliOptions(args).error, "") << Joined(args);
    }
}

// The device code from the argument, else a file's first line, else the environment; a file
// that gives none, or both ways at once, is an error rather than the built-in code.
TEST(CliOptions, TakesTheDeviceCodeFromAnArgumentAFileOrTheEnvironment) {
    const auto dir = std::filesystem::temp_directory_path();
    // Writes a file for the test and returns its path. The process id in the name keeps test
    // processes that run side by side apart. The stream is a temporary that closes at the end of
    // its statement, so the content is written out before the path is handed back.
    const auto file = [&](const std::string& name, const std::string& content) {
        const auto path = dir / ("tarvik-code-" + std::to_string(getpid()) + "-" + name);
        std::ofstream(path) << content;
        return path.string();
    };
    // The code must end before the carriage return, or a file saved with Windows line ends would
    // give a code with an extra character. The second line must be ignored.
    const std::string crlf = file("crlf", "Abc123\r\nignored\n");
    const std::string empty = file("empty", "\n");
    struct Case {
        std::optional<std::string> argument;
        std::optional<std::string> codeFile;
        const char* environment;
        std::optional<std::string> code;  // none: the built-in code stays
        bool error;
    };
    // Env42 is set beside the argument and beside the file to show that it gives way to both. An
    // empty variable counts as one that is not set.
    const Case cases[] = {
        {std::nullopt, std::nullopt, nullptr, std::nullopt, false},
        {std::nullopt, std::nullopt, "", std::nullopt, false},
        {std::nullopt, std::nullopt, "Env42", "Env42", false},
        {"Arg1", std::nullopt, "Env42", "Arg1", false},
        {std::nullopt, crlf, "Env42", "Abc123", false},
        {"Arg1", crlf, nullptr, "Arg1", true},
        {std::nullopt, empty, nullptr, std::nullopt, true},
        {std::nullopt, (dir / "no-such-tarvik-code").string(), nullptr, std::nullopt, true},
    };
    for (const Case& c : cases) {
        CliOptions o;
        // deviceCode is both input and result: it starts as the argument, and TakeDeviceCode
        // leaves the code it chose in the same field. After an error the field is not compared.
        o.deviceCode = c.argument;
        o.deviceCodeFile = c.codeFile;
        const std::string error = TakeDeviceCode(o, c.environment);
        EXPECT_EQ(!error.empty(), c.error) << error;
        if (!c.error) {
            EXPECT_EQ(o.deviceCode, c.code);
        }
    }
    const auto parsed =
        ParseCliOptions({"--tcp", "127.0.0.1:502", "--device-code-file", crlf, "read-device"});
    EXPECT_EQ(parsed.error, "");
    // Parsing has to yield the path as typed. Turning such a path into a code is the work of
    // TakeDeviceCode, exercised above.
    EXPECT_EQ(parsed.options.deviceCodeFile, crlf);
    std::filesystem::remove(crlf);
    std::filesystem::remove(empty);
}

}  // namespace
