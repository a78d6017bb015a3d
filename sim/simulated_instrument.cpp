/*
 * Turns parsed options into a working instrument: a register space, a server over it and, where
 * sensor types are present, a sensor bank answering through that server. The channel count and
 * sensor types are settled first, since the scenario and the bank both depend on them. The
 * constructor then builds the space before the server that takes a reference to it, and the bank
 * before it is attached. A plain memory skips the scenario altogether.
 */
#include "sim/simulated_instrument.h"

#include <algorithm>
#include <ctime>
#include <numeric>

#include "config/build_defaults.h"
#include "domain/sensor_type.h"

namespace sim {

namespace {

// With a value, every register of the fill gets it; without one, each register holds its own
// address, so a misplaced read shows in the data.
void Fill(RegisterMemory& memory, const RegisterFill& fill) {
    if (fill.value) {
        memory.Define(fill.start, fill.count, *fill.value);
        return;
    }
    // The count is clipped at the end of the 16-bit address space: start 0xFFF0 with count 0x20
    // gives 16 registers, up to 0xFFFF.
    std::vector<uint16_t> addresses(std::min<uint32_t>(fill.count, 0x10000 - fill.start));
    std::iota(addresses.begin(), addresses.end(), fill.start);
    memory.Define(fill.start, addresses);
}

// The instrument keeps local time counted as if it were universal time.
uint32_t LocalClockNow() {
    // The offset is in seconds east of UTC, summer time included, so a zone at UTC+2 adds 7200.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<uint32_t>(now + local.tm_gmtoff);
}

// An explicit channel count wins, even over the number of listed sensors; then the list's length,
// then the demo list's.
size_t ChannelCountOf(const SimOptions& options) {
    if (options.channels) {
        return *options.channels;
    }
    return options.sensors.empty() ? kDemoSensorTypes.size() : options.sensors.size();
}

}  // namespace

std::vector<std::string> SensorTypesOf(const SimOptions& options) {
    if (!options.sensors.empty() || options.plain) {
        return options.sensors;
    }
    // Takes the demo list from its front, so three channels give Elchem, Oksik and OptoMIP.
    const auto count = static_cast<std::ptrdiff_t>(ChannelCountOf(options));
    return {kDemoSensorTypes.begin(), kDemoSensorTypes.begin() + count};
}

InstrumentScenario ScenarioOf(const SimOptions& options) {
    InstrumentScenario scenario;
    scenario.unit = options.unit;
    scenario.channels = ChannelCountOf(options);
    scenario.demo = options.demo;
    scenario.deviceCode = options.deviceCode.value_or(std::string(build_defaults::kDeviceCode));
    for (const std::string& type : SensorTypesOf(options)) {
        scenario.sensorTypes.push_back(static_cast<uint8_t>(SensorTypeFromName(type)));
    }
    // Each journal owns three consecutive words, so journal 2 starts at word 6. A journal without
    // a ring option keeps the words the scenario began with.
    for (size_t journal = 0; journal < kJournalCount; ++journal) {
        if (const auto& ring = options.journals[journal]) {
            const auto words = RingDescriptor(ring->capacity, ring->fill);
            std::copy(words.begin(), words.end(),
                      scenario.journals.begin() + static_cast<std::ptrdiff_t>(3 * journal));
        }
    }
    return options.extendedFirmware ? ExtendedFirmware(scenario) : BasicFirmware(scenario);
}

SimulatedInstrument::SimulatedInstrument(const SimOptions& options, SimClock clock) {
    RegisterSpace* space = nullptr;
    if (options.plain) {
        memory_ = std::make_unique<RegisterMemory>();
        for (const RegisterFill& fill : options.fills) {
            Fill(*memory_, fill);
        }
        space = memory_.get();
    } else {
        registers_ =
            std::make_unique<InstrumentRegisters>(ScenarioOf(options), clock, LocalClockNow());
        space = registers_.get();
    }
    server_ = std::make_unique<ModbusServer>(*space, options.unit);
    if (registers_) {
        // The unit is asked from the registers, not fixed at construction. Capturing this is sound
        // because the class can be neither copied nor moved.
        server_->SetUnitSource([this] { return registers_->Unit(); });
    }
    for (const Fault& fault : options.faults) {
        server_->Faults().Inject(fault);
    }
    const std::vector<std::string> types = SensorTypesOf(options);
    // Without types the bank stays empty, and Sensors() returns null.
    if (!types.empty()) {
        const SimAccessCodes codes{
            options.manufacturerCode.value_or(std::string(build_defaults::kManufacturerCode)),
            options.calibrationCode.value_or(std::string(build_defaults::kCalibrationCode))};
        // The bank gets the same clock as the registers, so both follow one time line.
        sensors_.emplace(types, codes, clock, SimGas{options.settlingGasSeconds});
        ServeSensors(*server_, *sensors_);
    }
}

}  // namespace sim
