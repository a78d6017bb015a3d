// tarvik-cli profile show and check on profile files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/sim/child_process.h"

namespace {

constexpr std::chrono::seconds kLimit{60};

class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = std::filesystem::temp_directory_path() /
                ("tarvik-cli-profile-" + std::to_string(getpid()) + ".ini");
    }
    void TearDown() override { std::filesystem::remove(path_); }

    void Write(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }
    RunResult Run(const char* command) const {
        return RunToEnd({TARVIK_CLI_PATH, "profile", command, path_.string()}, kLimit);
    }

    std::filesystem::path path_;
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(ProfileFile, CheckListsTheReplacedValues) {
    Write("[Device]\r\nModbusRate=4800\r\nSleep=3\r\n[ProfileSensor_1]\r\nUtCode=9\r\n");
    const RunResult run = Run("check");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(Contains(
        run.output,
        R"("replaced":[{"section":"ProfileSensor_1","key":"UtCode","found":"9","used":"-1"},)"
        R"({"section":"Device","key":"ModbusRate","found":"4800","used":"115200"}])"))
        << run.output;

    Write("[Device]\r\nSleep=3\r\n");
    const RunResult clean = Run("check");
    EXPECT_EQ(clean.status, 0) << clean.output;
    EXPECT_TRUE(Contains(clean.output, R"("replaced":[])")) << clean.output;
}

TEST_F(ProfileFile, ShowGivesTheRecordAsLoaded) {
    // Windows-1251 "Тарвик" as a manufacturer, a value that falls back, a value kept.
    Write(
        "[ProfileSensor_0]\r\nManufacturer=\xD2\xE0\xF0\xE2\xE8\xEA\r\n"
        "[Device]\r\nLopoBrightness=9\r\nSleep=3\r\n");
    const RunResult run = Run("show");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    EXPECT_TRUE(Contains(out, R"("Manufacturer":"Тарвик")")) << out;
    EXPECT_TRUE(Contains(out, R"("Sleep":3,"Brightness":7,"LopoBrightness":7,)")) << out;
    EXPECT_TRUE(Contains(out, R"("Profile":{"WrSensor":1,"WrModbus":1,"WrDevCommons":1,)")) << out;
}

TEST_F(ProfileFile, MissingFileIsNotFinished) {
    const RunResult run = Run("show");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(Contains(run.output, "cannot read")) << run.output;
}

}  // namespace
