// End to end: reads of 32 registers from the simulated instrument over loopback TCP with
// the default pauses. Every transaction waits the fixed pause before it reads the answer,
// so that pause is the floor; what the tool adds on top is the overhead reported here.
#include <arpa/inet.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "modbus/modbus_master.h"
#include "sim/modbus_server.h"
#include "sim/register_memory.h"
#include "sim/tcp_endpoint.h"

namespace {

// The server and the master must use the same unit, and the defined registers, 0x1400 to 0x141F,
// are exactly those each read asks for.
constexpr uint8_t kUnit = 1;
constexpr uint16_t kStart = 0x1400;
constexpr uint16_t kCount = 32;

// Sorts its own copy, so the caller's order is kept. An even count takes the upper of the two
// middle values: 200 samples give index 100. The list must not be empty, which main ensures by
// refusing a count below 1.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

// Exits with 0 when the overhead is within the target, 3 when it is above, 2 for a bad count and 1
// when the set-up or a read fails. Text that is not a number becomes 0 and is refused as well.
int main(int argc, char** argv) {
    const int reads = argc > 1 ? std::atoi(argv[1]) : 200;
    if (reads <= 0) {
        std::fprintf(stderr, "usage: %s [reads]\n", argv[0]);
        return 2;
    }
    sim::RegisterMemory memory;
    memory.Define(kStart, kCount, 0x5A5A);
    sim::ModbusServer server(memory, kUnit);
    // Port 0 lets the system choose a free port, so the real number is asked for only after Start.
    sim::TcpEndpoint endpoint(server, 0);
    if (!endpoint.Start()) {
        std::fprintf(stderr, "cannot start the simulated instrument\n");
        return 1;
    }
    ModbusMaster master;
    if (!master.OpenTcp(kUnit, INADDR_LOOPBACK, endpoint.Port())) {
        std::fprintf(stderr, "cannot open the link\n");
        return 1;
    }
    std::vector<double> times;
    times.reserve(static_cast<size_t>(reads));
    for (int i = 0; i < reads; ++i) {
        const uint8_t* data = nullptr;
        int32_t length = 0;
        const auto begin = std::chrono::steady_clock::now();
        const ModbusStatus status =
            master.Transact(kUnit, modbus::kReadInputRegisters, kStart, kCount, data, length, true);
        const auto end = std::chrono::steady_clock::now();
        // Each register is two bytes, so a full answer has 64. One failed or short read ends the
        // run, which keeps bad samples out of the median.
        if (status != ModbusStatus::Success || length != 2 * kCount) {
            std::fprintf(stderr, "read %d failed with status 0x%02X\n", i,
                         static_cast<unsigned>(status));
            return 1;
        }
        times.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
    }
    endpoint.Stop();
    const double floorMs = ModbusTiming{}.readPauseMs;
    const double median = Median(times);
    std::printf("reads: %d of %u registers over loopback TCP\n", reads, kCount);
    std::printf("median per transaction: %.3f ms (min %.3f, max %.3f)\n", median,
                *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()));
    std::printf("floor (read pause; loopback transfer is negligible): %.3f ms\n", floorMs);
    std::printf("overhead: %.3f ms per transaction (target at most 2 ms)\n", median - floorMs);
    // The median is judged rather than the mean, so a few slow reads do not decide the result. An
    // overhead of 1.9 ms exits with 0 and one of 2.1 ms with 3.
    return median - floorMs <= 2.0 ? 0 : 3;
}
