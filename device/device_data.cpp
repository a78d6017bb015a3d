/*
 * Reads 32-bit words out of a raw instrument block and turns a set of write choices into item
 * numbers and yes-or-no answers. The functions keep no state.
 */
#include "device/device_data.h"

#include <algorithm>

#include "device/raw_bytes.h"

uint32_t DeviceBlockWord(const RawBlock& block, size_t word) {
    // Words are four bytes wide and counted from 0, so word 3 starts at byte 12.
    return LoadLe32(block, 4 * word);
}

size_t ChannelCount(const RawBlock& block) {
    // The instrument's own word is trusted by nobody: there are eight channel blocks at most.
    return std::min<size_t>(DeviceBlockWord(block, kChannelCountWord), kMaxChannels);
}

std::vector<size_t> EnabledDeviceItems(const DeviceWriteSet& set) {
    std::vector<size_t> items;
    // This order is the order of the result, with enabled channels following in ascending number.
    const std::pair<bool, size_t> single[] = {
        {set.writeUnitAddress, kUnitAddressItem},
        {set.setClock, kClockItem},
        {set.writeVerificationDate, kVerificationDateItem},
        {set.writeSerialNumber, kSerialNumberItem},
        {set.writeDeviceBlock, kDeviceBlockItem},
    };
    for (const auto& [enabled, item] : single) {
        if (enabled) {
            items.push_back(item);
        }
    }
    for (size_t n = 0; n < kMaxChannels; ++n) {
        if (set.writeChannel[n]) {
            items.push_back(kFirstChannelItem + n);
        }
    }
    return items;
}

bool AnyInstrumentItemEnabled(const DeviceWriteSet& set) {
    // Clearing the journals counts as work here although EnabledDeviceItems gives it no item, so
    // an empty item list does not mean nothing was chosen.
    return set.writeUnitAddress || set.setClock || set.writeVerificationDate ||
           set.writeSerialNumber || set.writeDeviceBlock || set.clearJournals;
}

bool AnyDeviceItemEnabled(const DeviceWriteSet& set) {
    return AnyInstrumentItemEnabled(set) ||
           std::ranges::any_of(set.writeChannel, [](bool enabled) { return enabled; });
}
