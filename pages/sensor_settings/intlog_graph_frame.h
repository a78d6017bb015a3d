#pragma once

#include <QPointer>

#include "graph/graph_wnd.h"
#include "platform/message_window.h"

class Engine;
class QPoint;

// The heater log's graph: a tool window of its own that shows the logged quantities of the
// log as the engine holds it, one series per quantity the graph knows, the points a log
// period apart. It follows the log while it is read, and deletes itself when closed.
class IntlogGraphFrame : public MessageWindow {
public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 400;
    static constexpr int kMinWidth = 400;
    static constexpr int kMinHeight = 300;

    IntlogGraphFrame(Engine& engine, const QPoint& topLeft);
    ~IntlogGraphFrame() override;

    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;

    const GraphWnd& Graph() const { return graph_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Rebuild();

    Engine& engine_;
    GraphWnd graph_;
};

// Opens the graph with its top left corner at a screen point, unless frame already shows
// one; frame then tracks the window, which its user may close at any time.
void OpenIntlogGraph(QPointer<IntlogGraphFrame>& frame, Engine& engine, const QPoint& screenPoint);
