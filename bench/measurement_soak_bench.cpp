// A soak run of the measurement page: it polls the simulated demo instrument over loopback
// TCP with the protocol's pauses shortened, for a number of poll cycles, while the instrument
// spoils one request every few hundred cycles (each kind of fault in turn). A fault that ends
// the poll is answered as a user would, with F2. The process's resident memory and open
// descriptors are taken once the page has settled and again at the end: the run passes when
// memory grew by at most 1 MiB and no descriptor was left open.
// Usage: bench_measurement_soak [CYCLES [FAULT_EVERY]]  (200000 and 300 by default)
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/page_bench_world.h"
#include "pages/measurement/measurement_dialog.h"
#include "platform/fonts.h"
#include "platform/hot_key_filter.h"
#include "platform/window_handles.h"
#include "resources/window_messages.h"

namespace {

constexpr long kSettleCycles = 2000;  // caches, fonts and the graphs' 64 points filled
constexpr long kAllowedGrowthKiB = 1024;

// The resident set in KiB, from the kernel's own account of the process.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

long OpenDescriptors() {
    long count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count - 1;  // the listing's own
}

// The faults in turn: each spoils one request and ends quickly (the silent answer after the
// shortened receive limit).
const sim::Fault kFaults[] = {
    sim::Fault::Of(sim::FaultKind::Exception, 1, 0x0B),
    sim::Fault::Of(sim::FaultKind::Exception, 3, 5),  // busy, then served
    sim::Fault::Of(sim::FaultKind::WrongUnit, 1),
    sim::Fault::Of(sim::FaultKind::StaleTransaction, 1),
    sim::Fault::Of(sim::FaultKind::Drop, 1),
    sim::Fault::Of(sim::FaultKind::Short, 1, 1),
    sim::Fault::Of(sim::FaultKind::Split, 1, 3, 1),
    sim::Fault::Of(sim::FaultKind::Delay, 1, 20),
    sim::Fault::Of(sim::FaultKind::NoAnswer, 1),
};

// Counts the poll's cycles, spoils a request every few hundred of them, lets the engine finish
// an operation the link ended (as the main window does) and then restarts the poll with F2.
class SoakWindow : public QObject {
public:
    SoakWindow(Engine& engine, sim::FaultPlan& plan, long faultEvery)
        : engine_(engine),
          faults_(plan),
          faultEvery_(faultEvery),
          handle(window_handles::Add(this)) {}
    ~SoakWindow() override { window_handles::Remove(handle); }

    void Watch(MeasurementDialog& page) { page_ = &page; }

    bool event(QEvent* event) override {
        if (event->type() != PostedMessageEvent::EventType()) {
            return QObject::event(event);
        }
        window_handles::AwaitPosters();
        const auto& posted = static_cast<const PostedMessageEvent&>(*event);
        if (posted.message == MSG_MEASUREMENTS) {
            OnCycle();
        } else if (posted.message == MSG_LINK_STATE) {
            engine_.CheckCompletion();
            if (engine_.LinkStateNow() == LinkError && engine_.engineState == EngineState::Idle) {
                ++restarts;
                page_->OnKey(VK_F2);
            }
        }
        return true;
    }

    long cycles = 0;
    long faults = 0;
    long restarts = 0;
    bool injecting = false;

private:
    void OnCycle() {
        ++cycles;
        if (injecting && cycles % faultEvery_ == 0) {
            faults_.Inject(kFaults[static_cast<size_t>(faults) % std::size(kFaults)]);
            ++faults;
        }
    }

    Engine& engine_;
    sim::FaultPlan& faults_;
    const long faultEvery_;
    MeasurementDialog* page_ = nullptr;

public:
    const WindowHandle handle;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const long cycles = argc > 1 ? std::max(1L, std::atol(argv[1])) : 200000;
    const long faultEvery = argc > 2 ? std::max(1L, std::atol(argv[2])) : 300;
    QApplication application(argc, argv);
    InstallFontSubstitutes();

    PageBenchWorld world("soak");
    if (!world.Start()) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    Engine& engine = world.engine;
    ModbusTiming timing;
    timing.readPauseMs = 0;
    timing.attemptPauseMs = 1;
    timing.busyPauseMs = 1;
    timing.tcpLimits.ioMs = 50;
    engine.Channel().SetTiming(timing);
    engine.SetTiming({.pollWait = std::chrono::milliseconds(1),
                      .busyRepeat = std::chrono::milliseconds(1),
                      .clearPoll = std::chrono::milliseconds(1)});

    SoakWindow soak(engine, world.instrument.Server().Faults(), faultEvery);
    engine.Register(soak.handle, MSG_MEASUREMENTS);
    engine.Register(soak.handle, MSG_LINK_STATE);
    MeasurementDialog page(nullptr, world.settings, engine);
    soak.Watch(page);
    page.Create();
    page.show();
    page.setEnabled(true);

    const auto runUntil = [&](long count) {
        QEventLoop loop;
        QTimer look;  // the loop looks at the count between messages
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (soak.cycles >= count) {
                loop.quit();
            }
        });
        look.start(20);
        loop.exec();
    };
    runUntil(kSettleCycles);
    const long residentStart = ResidentKiB();
    const long descriptorsStart = OpenDescriptors();
    QElapsedTimer clock;
    clock.start();
    soak.injecting = true;
    runUntil(kSettleCycles + cycles);
    const double seconds = static_cast<double>(clock.elapsed()) / 1000;
    page.setEnabled(false);  // the poll ends, its link stays open as between pages
    QCoreApplication::processEvents();
    const long residentEnd = ResidentKiB();
    const long descriptorsEnd = OpenDescriptors();

    const long growth = residentEnd - residentStart;
    std::printf(
        "%ld poll cycles in %.0f s (%.0f per second), %ld faults injected (one every %ld "
        "cycles), F2 pressed %ld times on a link error\n",
        cycles, seconds, static_cast<double>(cycles) / seconds, soak.faults, faultEvery,
        soak.restarts);
    std::printf("resident memory: %ld KiB at the start, %ld KiB at the end, growth %ld KiB\n",
                residentStart, residentEnd, growth);
    std::printf("open descriptors: %ld at the start, %ld at the end\n", descriptorsStart,
                descriptorsEnd);
    const bool passed = growth <= kAllowedGrowthKiB && descriptorsEnd <= descriptorsStart;
    std::printf("%s\n", passed ? "passed" : "FAILED");
    return passed ? 0 : 1;
}
