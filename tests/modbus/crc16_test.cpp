#include "modbus/crc16.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CrcCase {
    std::vector<uint8_t> bytes;
    uint16_t crc;  // as a number; the frame carries the low byte first
};

// Fixed vectors from published frames, not from this code.
const CrcCase kCases[] = {
    {{0x01, 0x04, 0x08, 0x00, 0x00, 0x02}, 0xAB73},           // read clock, unit 1
    {{'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0x4B37},  // CRC-16/MODBUS check value
    {{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03}, 0x8776},           // classic read holding example
    {{}, 0xFFFF},                                             // initial value, nothing folded
};

TEST(Crc16, MatchesKnownVectors) {
    for (const auto& c : kCases) {
        EXPECT_EQ(Crc16(c.bytes.data(), c.bytes.size()), c.crc);
    }
}

TEST(Crc16, TablesHoldTheirKnownCorners) {
    EXPECT_EQ(crc16::kTables.high[1], 0xC0);
    EXPECT_EQ(crc16::kTables.low[1], 0xC1);
    EXPECT_EQ(crc16::kTables.high[255], 0x40);
    EXPECT_EQ(crc16::kTables.low[255], 0x40);
}

}  // namespace
