#pragma once

#include <array>

#include "graph/graph_wnd.h"
#include "platform/message_window.h"

class Engine;
struct MeasurementSnapshot;

// The measurement page's trends: one grey graph per channel, in one row for up to four
// channels, else two rows of four, each showing its channel's newest points.
class MeasurementGraphsWnd : public MessageWindow {
public:
    static constexpr size_t kGraphs = 8;
    static constexpr size_t kGraphPoints = 64;

    // Placed at rect of parent; registers for its messages and shows what there is.
    MeasurementGraphsWnd(QWidget* parent, const QRect& rect, Engine& engine);
    ~MeasurementGraphsWnd() override;

    // The page became active (registers and refreshes) or inactive (unregisters).
    void Enable(bool enable);
    void Refresh();

    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;

    const GraphWnd& Graph(size_t index) const { return graphs_[index]; }
    size_t LaidOutChannels() const { return channels_; }

private:
    void Register();
    void LayOut(size_t channels);
    QRect CellOf(size_t graph, size_t columns, size_t rows) const;
    void ShowChannel(size_t graph, const MeasurementSnapshot& snapshot,
                     const SensorCalibrationLoopMeasurements& points);

    Engine& engine_;
    std::array<GraphWnd, kGraphs> graphs_;
    size_t channels_ = 0;  // the channel count the graphs are laid out for
};
