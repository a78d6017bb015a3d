// The measurement journal page while a full journal arrives: 15 999 records of a
// 16 000-record ring (or of the capacity given), two records per time, read from the
// simulated instrument over loopback TCP with the page shown. Reports the user-interface
// thread's time in the page's message handling (every refresh and progress update) in total,
// per record and the longest one, the time spent painting the page, and the time to save the
// CSV file of the whole journal. The page lays out only the records each message brings, so
// the time per record stays the same for larger rings (run with 16000 and 160000).
//
// The protocol pauses 100 ms before every answer, so a full read takes minutes; the read
// pause is shortened (1 ms unless given), which only makes the refreshes come faster.
//
// usage: bench_journal_page [READ-PAUSE-MS [CAPACITY]]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/end_to_end.h"
#include "device/engine.h"
#include "modbus/modbus_timing.h"
#include "pages/journals/channel_journal_dialog.h"
#include "pages/journals/journal_list_ctrl.h"
#include "platform/fonts.h"
#include "platform/window_handles.h"
#include "resources/dialogs/journal_layouts.h"
#include "resources/window_messages.h"
#include "sim/journal_records.h"
#include "tests/platform/scripted_prompts.h"

namespace {

constexpr uint32_t kCapacity = 16000;
constexpr double kTotalTargetMs = 1000;  // for kCapacity; in proportion for other capacities
constexpr double kLongestTargetMs = 50;
constexpr double kSaveTargetMs = 1000;

struct Times {
    std::vector<double> ms;
    double Total() const {
        double total = 0;
        for (const double t : ms) {
            total += t;
        }
        return total;
    }
    double Longest() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// The page, timing every message it handles.
class TimedPage : public MeJournalDialog {
public:
    using MeJournalDialog::MeJournalDialog;

    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override {
        QElapsedTimer clock;
        clock.start();
        const bool handled = MeJournalDialog::OnMessage(message, wParam, lParam);
        handling.ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        return handled;
    }

    // The window paints everything that changed at each update request.
    bool event(QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest) {
            return MeJournalDialog::event(event);
        }
        QElapsedTimer clock;
        clock.start();
        const bool handled = MeJournalDialog::event(event);
        painting.ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        return handled;
    }

    Times handling;
    Times painting;
};

// Ends each request as the main window does.
class Completion : public QObject {
public:
    explicit Completion(Engine& engine) : engine_(engine), handle(window_handles::Add(this)) {}
    ~Completion() override { window_handles::Remove(handle); }

    bool event(QEvent* event) override {
        window_handles::AwaitPosters();
        if (event->type() == PostedMessageEvent::EventType()) {
            engine_.CheckCompletion();
            return true;
        }
        return QObject::event(event);
    }

private:
    Engine& engine_;

public:
    const WindowHandle handle;
};

}  // namespace

int main(int argc, char** argv) {
    const int readPauseMs = argc > 1 ? std::atoi(argv[1]) : 1;
    const uint32_t capacity =
        argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : kCapacity;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    InstallFontSubstitutes();

    sim::InstrumentScenario scenario;
    scenario.channels = 8;
    const auto ring = sim::RingDescriptor(capacity, capacity);
    std::copy(ring.begin(), ring.end(), scenario.journals.begin() + 3);
    bench::CountedInstrument instrument(scenario);
    if (!instrument.Start()) {
        std::fprintf(stderr, "cannot start the simulated instrument\n");
        return 1;
    }
    const CliOptions link = instrument.Link();

    QtMessagePoster poster;
    Engine engine(poster);
    engine.linkType = LinkType::Network;
    engine.ipAddress = *link.tcpAddress;
    engine.tcpPort = link.tcpPort;
    engine.unitId = 1;
    engine.engineState = EngineState::Idle;
    ModbusTiming timing;
    timing.readPauseMs = readPauseMs;
    engine.Channel().SetTiming(timing);
    Completion completion(engine);
    engine.Register(completion.handle, MSG_LINK_STATE);

    ScriptedPrompts prompts;
    PromptsGuard guard(prompts);
    TimedPage page(nullptr, engine);
    page.Create();
    page.resize(1180, 600);

    QElapsedTimer read;
    read.start();
    page.show();
    page.setEnabled(true);  // an empty page starts its read
    while (engine.engineState != EngineState::Idle) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
    const double readMs = static_cast<double>(read.elapsed());

    QTemporaryDir dir;
    prompts.fileAnswers.push_back(dir.filePath("mejournal.csv").toStdString());
    QElapsedTimer save;
    save.start();
    page.OnCommand(journal_dialog::kSave);
    const double saveMs = static_cast<double>(save.nsecsElapsed()) / 1e6;

    uint32_t records = 0;
    {
        auto engineData = engine.Data();
        records = engineData->measurementRing.state.progress;
    }
    std::printf("read pause %d ms: %u records in %d rows, read in %.1f s\n", readPauseMs, records,
                page.List().ItemCount(), readMs / 1000);
    std::printf(
        "page messages handled: %zu, %.1f ms in total (%.1f us per record), longest %.2f ms\n",
        page.handling.ms.size(), page.handling.Total(),
        records == 0 ? 0.0 : 1000 * page.handling.Total() / records, page.handling.Longest());
    std::printf("page paints: %zu, %.1f ms in total, longest %.2f ms\n", page.painting.ms.size(),
                page.painting.Total(), page.painting.Longest());
    std::printf("CSV save of the whole journal: %.1f ms\n", saveMs);
    page.setEnabled(false);
    engine.Unregister(completion.handle);
    instrument.Stop();
    const double totalTargetMs = kTotalTargetMs * capacity / kCapacity;
    const bool met = page.handling.Total() <= totalTargetMs &&
                     page.handling.Longest() <= kLongestTargetMs && saveMs < kSaveTargetMs;
    return met ? 0 : 3;
}
