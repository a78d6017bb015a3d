#include "modbus/crc16.h"

#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

namespace {

// CRC over frames of the sizes the link carries: a short request up to a full buffer.
void BM_Crc16(benchmark::State& state) {
    std::vector<uint8_t> frame(static_cast<size_t>(state.range(0)));
    std::iota(frame.begin(), frame.end(), uint8_t{0});
    for (auto _ : state) {
        benchmark::DoNotOptimize(Crc16(frame.data(), frame.size()));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc16)->Arg(6)->Arg(69)->Arg(256);

}  // namespace
