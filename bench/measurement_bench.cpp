// The measurement page against the simulated demo instrument over loopback TCP, polled at
// the instrument's own pacing (a cycle about every 1.4 s: four reads and the 1 s wait):
//  1. the user-interface thread's time per refresh, the two tables and the eight graphs
//     holding 64 points each, with and without the repaint that follows;
//  2. the longest stall of the event loop during the polling, seen by a 5 ms timer, and how
//     long the user-interface thread itself was busy in it;
//  3. the process's CPU share while it polls (the in-process simulator included);
//  4. how long leaving the page takes while the instrument does not answer.
// Usage: bench_measurement [SECONDS]  (each of the two timed phases; 60 by default)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "bench/page_bench_world.h"
#include "pages/measurement/measurement_dialog.h"
#include "pages/measurement/measurement_graphs_wnd.h"
#include "platform/fonts.h"
#include "platform/window_handles.h"
#include "resources/window_messages.h"

namespace {

constexpr int kRefreshes = 300;
constexpr int kProbeMs = 5;

double CpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double ThreadCpuMs() {
    return 1000 * CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Fills the measurement history to 64 points of eight channels, as after 64 cycles.
void FillHistory(Engine& engine) {
    auto engineData = engine.Data();
    while (engineData->loopMeasurements.size() < MeasurementGraphsWnd::kGraphPoints) {
        SensorCalibrationLoopMeasurementsPoint point;
        const auto n = static_cast<float>(engineData->loopMeasurements.size());
        for (size_t channel = 0; channel < kMaxChannels; ++channel) {
            point.values[kFirstChannelSlot + channel] = 5 + static_cast<float>(channel) + n / 10;
            point.valid[kFirstChannelSlot + channel] = 1;
        }
        engineData->loopMeasurements.push_front(point);
    }
}

struct Times {
    double median = 0;
    double p95 = 0;
    double max = 0;
};

Times Summary(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back()};
}

// The refresh the page's messages cause, timed on this thread by the wall clock and by the
// thread's own CPU time (which the scheduler of a shared machine does not inflate); paint
// adds the repaint of the whole page.
void TimeRefreshes(MeasurementDialog& page, bool paint, const char* what) {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
    QElapsedTimer clock;
    for (int i = 0; i < kRefreshes; ++i) {
        clock.start();
        const double cpuBefore = ThreadCpuMs();
        page.OnMessage(MSG_DEVICE_DATA, 0, 0);
        page.Graphs().OnMessage(MSG_MEASUREMENTS, 0, 0);
        if (paint) {
            page.repaint();
        }
        cpuMs.push_back(ThreadCpuMs() - cpuBefore);
        wallMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    const Times wall = Summary(wallMs);
    const Times cpu = Summary(cpuMs);
    std::printf(
        "%s: wall median %.3f ms, 95th percentile %.3f ms, max %.3f ms; thread CPU "
        "median %.3f ms, max %.3f ms\n",
        what, wall.median, wall.p95, wall.max, cpu.median, cpu.max);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    QApplication application(argc, argv);
    InstallFontSubstitutes();

    PageBenchWorld world("bench");
    if (!world.Start()) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    Engine& engine = world.engine;

    MeasurementDialog page(nullptr, world.settings, engine);
    page.Create();
    page.show();
    page.setEnabled(true);
    RunFor(3000);  // identification and the first cycles
    FillHistory(engine);
    RunFor(100);

    TimeRefreshes(page, false, "refresh, tables and 8 graphs");
    TimeRefreshes(page, true, "refresh and repaint of the whole page");
    std::printf("each graph held %zu points\n", page.Graphs().Graph(0).points.size());

    // On a shared machine a gap may be the scheduler's; the thread's own CPU time between
    // two ticks tells how much of it the user-interface thread was busy.
    QElapsedTimer probe;
    probe.start();
    qint64 lastTick = 0;
    double lastBusy = ThreadCpuMs();
    qint64 longestGap = 0;
    double longestBusy = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = probe.elapsed();
        const double busy = ThreadCpuMs();
        longestGap = std::max(longestGap, now - lastTick);
        longestBusy = std::max(longestBusy, busy - lastBusy);
        lastTick = now;
        lastBusy = busy;
    });
    timer.start(kProbeMs);
    RunFor(seconds * 1000);
    timer.stop();
    std::printf(
        "event loop over %d s of polling, %d ms probe: longest gap between ticks %lld ms, "
        "longest the user-interface thread was busy between ticks %.2f ms\n",
        seconds, kProbeMs, static_cast<long long>(longestGap), longestBusy);

    const double cpuBefore = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    RunFor(seconds * 1000);
    const double cpu = CpuSeconds() - cpuBefore;
    const double elapsed = static_cast<double>(wall.elapsed()) / 1000;
    std::printf("CPU while polling for %.0f s: %.2f s, %.2f %% of a core\n", elapsed, cpu,
                100 * cpu / elapsed);

    // Leaving the page while the instrument stays silent: the stop waits for the exchange
    // under way.
    world.instrument.Server().Faults().Inject({.kind = sim::FaultKind::NoAnswer});
    RunFor(1500);
    wall.start();
    page.setEnabled(false);
    std::printf("leaving the page while the instrument does not answer: %lld ms\n",
                static_cast<long long>(wall.elapsed()));
    return 0;
}
