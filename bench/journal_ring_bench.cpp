// The walk of the local journal ring: finding and storing every chunk of a filled ring, as
// a read does, without the link. The time per record stays the same from ten thousand to
// ten million records, so a read costs in proportion to what it reads.
#include <benchmark/benchmark.h>

#include <vector>

#include "device/journal_ring.h"

namespace {

void BM_ChunkWalk(benchmark::State& state) {
    const auto records = static_cast<uint32_t>(state.range(0));
    const std::vector<uint8_t> bytes(15 * kEventRecordBytes, 0x5A);
    for (auto _ : state) {
        JournalRing ring(kEventRecordBytes);
        PrepareJournalRing(ring, 0xFFFFFFFF - records / 2, records - records / 2, 0xFFFFFFFF);
        uint32_t start = 0;
        uint32_t count = 0;
        while (NextChunk(ring, 15, 0x3000, start, count)) {
            StoreChunk(ring, start, count, bytes);
        }
        benchmark::DoNotOptimize(ring.records.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChunkWalk)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
