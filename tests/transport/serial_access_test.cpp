/*
 * Checks the helpers that explain a serial port to the user: the adapter name read out of a stable
 * device path, the command that adds a user to a group, and the reason a device cannot be opened.
 * Ordinary files in a temporary directory take the place of devices.
 */
#include "transport/serial_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/temp_dir.h"

namespace {

TEST(SerialAccess, StablePathsNameTheirAdapter) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0",
         "FTDI FT232R USB UART A10K1234"},
        {"/dev/serial/by-id/usb-1a86_USB2.0-Serial-if00-port0", "1a86 USB2.0-Serial"},
        {"/dev/serial/by-id/usb-Silicon_Labs_CP2102_0001-if00", "Silicon Labs CP2102 0001"},
        {"/dev/ttyUSB0", ""},
        {"/dev/serial/by-id/", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AdapterNameOfStablePath(c.path), c.name) << c.path;
    }
    EXPECT_EQ(JoinGroupCommand("dialout", "ivan"), "sudo usermod -aG dialout ivan");
}

TEST(SerialAccess, TellsAMissingDeviceFromAnOpenableOne) {
    TempDir dir;
    const auto device = dir / "ttyFake";
    WriteBytes(device, "");
    EXPECT_EQ(CheckSerialAccess(device.string()).access, SerialAccess::kOpenable);
    EXPECT_EQ(CheckSerialAccess((dir / "gone").string()).access, SerialAccess::kMissing);
}

// A device whose group may not open it either names no group to join.
TEST(SerialAccess, ADeviceOnlyItsOwnerMayOpenNamesNoGroup) {
    // Permission bits do not hold the superuser back, so the denial below could not be produced.
    if (geteuid() == 0) {
        GTEST_SKIP() << "the superuser may open every device";
    }
    TempDir dir;
    const auto device = dir / "ttyLocked";
    WriteBytes(device, "");
    // Write permission alone is not enough to open for reading and writing, and the group has no
    // bits at all, so joining it would not help.
    ASSERT_EQ(chmod(device.c_str(), S_IWUSR), 0);  // not even readable by its owner
    const SerialAccessCheck check = CheckSerialAccess(device.string());
    EXPECT_EQ(check.access, SerialAccess::kDenied);
    EXPECT_EQ(check.group, "");
}

}  // namespace
