/*
 * Checks the two parsers behind the fleet command without opening any link. ParseTargets turns the
 * text of a targets file into targets and bad lines, both carrying line numbers, and a target's
 * LinkKey decides which of them must take turns. ParseCliOptions splits the command line into
 * fleet's own options, the targets file and the command to run on each target, and reports a
 * refusal through a non-empty error.
 */
#include "tools/fleet_command.h"

#include <gtest/gtest.h>

namespace {

TEST(FleetTargets, EachLineIsATargetOrReportedWithItsNumber) {
    const FleetTargets parsed = ParseTargets(
        "# the site's instruments\n"
        "tcp 127.0.0.1:1502\n"
        "  tcp localhost:1502 7   # the same endpoint, another unit\n"
        "\n"
        "serial /dev/ttyUSB0 19200\n"
        "serial /dev/ttyUSB0\n"
        "tcp 127.0.0.1\n"
        "udp 127.0.0.1:1502\n"
        "serial /dev/ttyS0 4800\n"
        "tcp 10.0.0.1:502 0\n");
    ASSERT_EQ(parsed.targets.size(), 4U);
    // Comment and blank lines are counted, so the number matches what an editor shows.
    EXPECT_EQ(parsed.targets[0].line, 2);
    EXPECT_EQ(parsed.targets[1].line, 3);
    EXPECT_EQ(parsed.targets[1].text, "tcp localhost:1502 7");
    EXPECT_EQ(parsed.targets[1].link.unit, 7);
    EXPECT_EQ(parsed.targets[2].link.baud, 19200);
    // A serial line without a rate gets 9600.
    EXPECT_EQ(parsed.targets[3].link.baud, 9600);
    // Two targets on one endpoint or one serial line share a key: they run one after another.
    EXPECT_EQ(parsed.targets[0].LinkKey(), parsed.targets[1].LinkKey());
    EXPECT_EQ(parsed.targets[2].LinkKey(), parsed.targets[3].LinkKey());
    EXPECT_NE(parsed.targets[0].LinkKey(), parsed.targets[2].LinkKey());
    std::vector<int> bad;
    for (const auto& line : parsed.bad) {
        bad.push_back(line.line);
        EXPECT_FALSE(line.error.empty()) << line.line;
    }
    // In order: no port, an unknown link kind, a rate of 4800 and unit 0.
    EXPECT_EQ(bad, (std::vector<int>{7, 8, 9, 10}));
}

TEST(FleetTargets, TheCommandLineNamesTargetsOptionsAndACommandFleetRuns) {
    // Fleet's options may stand on either side of the targets file, but must come before the
    // command.
    const auto parsed = ParseCliOptions(
        {"fleet", "--jobs", "8", "site.txt", "--report", "r.html", "apply-profile", "p.ini"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.command, CliCommand::Fleet);
    EXPECT_EQ(parsed.options.jobs, 8);
    EXPECT_EQ(parsed.options.targetsFile, "site.txt");
    EXPECT_EQ(parsed.options.reportPath, "r.html");
    EXPECT_EQ(parsed.options.fleetCommand, (std::vector<std::string>{"apply-profile", "p.ini"}));
    // Among these, --report after the command is refused, as is sensor 9.
    const std::vector<std::vector<std::string>> refused = {
        {"fleet", "site.txt"},
        {"fleet", "site.txt", "write-device", "sleep=1"},
        {"fleet", "--jobs", "0", "site.txt", "read-device"},
        {"fleet", "site.txt", "apply-profile", "p.ini", "--report", "r.html"},
        {"fleet", "site.txt", "apply-profile", "p.ini", "--sensors", "9"},
    };
    for (const auto& args : refused) {
        EXPECT_NE(ParseCliOptions(args).error, "") << args.back();
    }
}

}  // namespace
