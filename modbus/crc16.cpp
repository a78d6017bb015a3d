/*
 * Folds the bytes into the CRC with one table lookup per byte; a length of 0 gives 0xFFFF.
 */
#include "modbus/crc16.h"

uint16_t Crc16(const uint8_t* data, size_t length) {
    uint8_t high = 0xFF;
    uint8_t low = 0xFF;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t index = low ^ data[i];
        low = high ^ crc16::kTables.low[index];
        high = crc16::kTables.high[index];
    }
    return static_cast<uint16_t>(high << 8 | low);
}
