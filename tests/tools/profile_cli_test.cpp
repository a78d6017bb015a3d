// tarvik-cli profile show and check on profile files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/sim/child_process.h"

namespace {

constexpr std::chrono::seconds kLimit{60};

// Gives the tests one profile path. The file exists only once a test calls Write, and
// MissingFileIsNotFinished relies on that.
class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time from sharing a file.
        path_ = std::filesystem::temp_directory_path() /
                ("tarvik-cli-profile-" + std::to_string(getpid()) + ".ini");
    }
    // Removing a path that does not exist is no error, so a test that wrote nothing passes here
    // too.
    void TearDown() override { std::filesystem::remove(path_); }

    // Binary mode keeps line ends and non-UTF-8 bytes as given. The temporary stream closes at the
    // end of the statement, so the file is complete before the client opens it.
    void Write(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }
    RunResult Run(const char* command) const {
        return RunToEnd({TARVIK_CLI_PATH, "profile", command, path_.string()}, kLimit);
    }

    std::filesystem::path path_;
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(ProfileFile, CheckListsEveryFaultWithItsLine) {
    Write(
        "[Device]\r\nModbusRate=4800\r\nSleep=3\r\nSleep=4\r\n[ProfileSensor_1]\r\nUtCode=9\r\n"
        "ThUpl=20\r\n");
    const RunResult run = Run("check");
    EXPECT_EQ(run.status, 2) << run.output;
    for (const char* fault :
         {R"({"line":2,"section":"Device","key":"ModbusRate","text":"ModbusRate=4800: )",
          R"({"line":4,"section":"Device","key":"Sleep","text":"Sleep=4: )",
          R"({"line":6,"section":"ProfileSensor_1","key":"UtCode","text":"UtCode=9: )",
          R"({"line":7,"section":"ProfileSensor_1","key":"ThUpl","text":"ThUpl=20: )",
          ":4: [Device] Sleep=4: ключ повторяется (впервые в строке 3)"}) {
        EXPECT_TRUE(Contains(run.output, fault)) << fault << "\n" << run.output;
    }
    EXPECT_FALSE(Contains(run.output, R"("profile":)")) << run.output;

    // Replaces the faulty file; the byte order mark before the section must not count as a fault.
    Write("\xEF\xBB\xBF[Device]\r\nSleep=3\r\n");
    const RunResult clean = Run("check");
    EXPECT_EQ(clean.status, 0) << clean.output;
    EXPECT_TRUE(Contains(clean.output, R"("faults":[])")) << clean.output;
}

TEST_F(ProfileFile, ShowGivesTheRecordAsLoaded) {
    // Windows-1251 "Тарвик" as a manufacturer, values given and values left out.
    Write(
        "[ProfileSensor_0]\r\nManufacturer=\xD2\xE0\xF0\xE2\xE8\xEA\r\n"
        "[Device]\r\nLopoBrightness=6\r\nSleep=3\r\n");
    const RunResult run = Run("show");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    EXPECT_TRUE(Contains(out, R"("Manufacturer":"Тарвик")")) << out;
    // Brightness is not in the file and still shows as 7, so a key left out appears with a value.
    EXPECT_TRUE(Contains(out, R"("Sleep":3,"Brightness":7,"LopoBrightness":6,)")) << out;
    EXPECT_TRUE(Contains(out, R"("Profile":{"WrSensor":1,"WrModbus":1,"WrDevCommons":1,)")) << out;
}

TEST_F(ProfileFile, MissingFileIsNotFinished) {
    const RunResult run = Run("show");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(Contains(run.output, "cannot read")) << run.output;
}

}  // namespace
