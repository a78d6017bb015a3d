/*
 * Times the checksum, the building of a read request and the checking of its answer, with no link
 * involved. One fixed request feeds both framing benchmarks, whose argument picks the framing: 0
 * for RTU, 1 for TCP. Inputs are made before each timed loop, so setup stays out of the figures.
 */
#include "modbus/crc16.h"
#include "modbus/modbus_frame.h"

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

const modbus::Framing& FramingOf(int64_t tcp) {
    return tcp != 0 ? modbus::TcpFraming() : modbus::RtuFraming();
}

// A read of 32 registers, the largest block the instrument is asked for.
modbus::Request Read32() {
    return {1, modbus::kReadInputRegisters, 0x1400, 32, nullptr, 1};
}

void BM_BuildRead(benchmark::State& state) {
    const auto& framing = FramingOf(state.range(0));
    std::vector<uint8_t> frame;
    // Room for kMaxFrame bytes is set aside before timing, so growth up to that size allocates
    // nothing in the loop.
    frame.reserve(modbus::kMaxFrame);
    const modbus::Request request = Read32();
    for (auto _ : state) {
        benchmark::DoNotOptimize(framing.build(request, frame));
    }
}
BENCHMARK(BM_BuildRead)->ArgName("tcp")->Arg(0)->Arg(1);

// The answer to Read32 in the given framing, as the instrument sends it.
std::vector<uint8_t> AnswerTo(const modbus::Request& request, bool tcp) {
    std::vector<uint8_t> answer;
    const uint8_t bytes = static_cast<uint8_t>(2 * request.count);
    if (tcp) {
        // The length field counts unit, function, byte count and data: 3 + 64 = 67 for 32
        // registers. Its high byte stays 0.
        answer = {
            0, static_cast<uint8_t>(request.transaction), 0, 0, 0, static_cast<uint8_t>(3 + bytes)};
    }
    answer.insert(answer.end(), {request.unit, request.function, bytes});
    for (uint8_t i = 0; i < bytes; ++i) {
        answer.push_back(i);
    }
    if (!tcp) {
        // The CRC covers everything from the unit to the last data byte and goes out low byte
        // first.
        const uint16_t crc = Crc16(answer.data(), answer.size());
        answer.push_back(static_cast<uint8_t>(crc & 0xFF));
        answer.push_back(static_cast<uint8_t>(crc >> 8));
    }
    return answer;
}

void BM_CheckReadAnswer(benchmark::State& state) {
    const bool tcp = state.range(0) != 0;
    const auto& framing = FramingOf(state.range(0));
    const modbus::Request request = Read32();
    const std::vector<uint8_t> answer = AnswerTo(request, tcp);
    // One untimed check comes first, since a rejected answer would time the failure path instead.
    if (framing.check(request, answer.data(), answer.size()).status != ModbusStatus::Success) {
        state.SkipWithError("the answer does not pass the check");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(framing.check(request, answer.data(), answer.size()));
    }
}
BENCHMARK(BM_CheckReadAnswer)->ArgName("tcp")->Arg(0)->Arg(1);

}  // namespace
