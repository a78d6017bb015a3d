#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <array>
#include <string>

#include "graph/graph_scale.h"

class QPainter;
class QWidget;

// The trend graph: up to four series of a point list, each on its own scaled axis, with a
// ten-row grid, a legend and an optional time axis. It draws into an off-screen image when
// its data or size change; its window only copies the image. The owner fills the points,
// chooses the series and asks for a redraw; the graph never talks to the instrument.
class GraphWnd {
public:
    using Selectors = std::array<int, kSeriesSlots>;

    GraphWnd();
    ~GraphWnd();
    GraphWnd(const GraphWnd&) = delete;
    GraphWnd& operator=(const GraphWnd&) = delete;

    // Makes the window, a child of parent at rect (in parent coordinates), and draws.
    bool Create(QWidget* parent, const QRect& rect);
    void Destroy();
    bool Exists() const { return !window_.isNull(); }
    QWidget* Window() const;
    void Move(const QRect& rect);

    void SetSeries(const Selectors& selectors, int stepMs);
    void ClearSeries();
    // Recomputes the four series and the time axis, draws and repaints.
    void Update();

    // Set by the owner, then Update.
    SensorCalibrationLoopMeasurements points;
    Selectors series = {-1, -1, -1, -1};
    int timeStep = -1;  // milliseconds between points; <= 0: no time axis
    bool grey = false;
    std::string nameText;
    std::string serialText;

    const QImage& Image() const { return image_; }
    const PlotArea& Plot() const { return plot_; }
    const SeriesScale& Scale(int slot) const { return scales_[static_cast<size_t>(slot)]; }

private:
    class Canvas;

    void OnSize(const QSize& client);
    void Recompute();
    void Draw();
    void DrawGrid(QPainter& painter) const;
    void DrawTimeAxis(QPainter& painter) const;
    void DrawLegend(QPainter& painter) const;
    void DrawSeries(QPainter& painter) const;
    void DrawFrame(QPainter& painter) const;

    QPointer<Canvas> window_;
    QImage image_;
    PlotArea plot_;
    std::array<SeriesScale, kSeriesSlots> scales_;
    TimeAxis axis_;
    QFont font_;
    QFont boldFont_;
};
