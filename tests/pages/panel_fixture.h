#pragma once

#include <QObject>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/pages/parameter_page_fixture.h"

// Stands for the window a panel notifies: keeps every message posted to its handle.
class PostedMessages : public QObject {
public:
    struct Message {
        uint32_t number = 0;
        intptr_t wParam = 0;
        intptr_t lParam = 0;
        bool operator==(const Message&) const = default;
    };

    PostedMessages() : handle(window_handles::Add(this)) {}
    ~PostedMessages() override { window_handles::Remove(handle); }

    bool event(QEvent* event) override {
        window_handles::AwaitPosters();  // the event was made on the posting thread
        if (event->type() == PostedMessageEvent::EventType()) {
            const auto* posted = static_cast<PostedMessageEvent*>(event);
            received.push_back({posted->message, posted->wParam, posted->lParam});
            return true;
        }
        return QObject::event(event);
    }

    const WindowHandle handle;
    std::vector<Message> received;
};

// An engine on the simulated instrument over the pseudo-terminal, with its requests ended as
// the main window ends them and message boxes answered by script: what the calibration
// page's panels work with.
class SimulatedEngine {
public:
    explicit SimulatedEngine(std::vector<std::string> sensorTypes)
        : sim({}, std::move(sensorTypes)) {
        sim.Attach(engine, true);
        engine.Register(completion.handle, MSG_LINK_STATE);
    }
    ~SimulatedEngine() {
        engine.StopCurrent();
        engine.Unregister(completion.handle);
    }
    SimulatedEngine(const SimulatedEngine&) = delete;
    SimulatedEngine& operator=(const SimulatedEngine&) = delete;

    ScriptedPrompts prompts;
    PromptsGuard guard{prompts};
    QtMessagePoster poster;
    SimInstrument sim;
    Engine engine{poster};
    CompletionWindow completion{engine};
};
