/*
 * Draws a set of series into an off-screen image and shows it in a child widget. Update is the one
 * path to a new picture: it works out the scales and time axis from the public fields, draws the
 * image, then asks the widget to repaint from it. A resize of the widget comes back through
 * OnSize, which fits the image and plot area and then runs Update too. The drawing steps read only
 * what Recompute left behind, so it has to run first, and a field the owner changes shows only
 * after the next Update.
 */
#include "graph/graph_wnd.h"
#include "platform/utf8_text.h"

#include <QFrame>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <optional>

namespace {

constexpr int kPlotMargin = 3;
constexpr int kFontPixels = 11;
constexpr int kLabelInset = 3;
constexpr int kLegendX = 40;
constexpr int kLegendY = 5;
constexpr int kLegendGap = 6;

const QColor kBackground(255, 255, 255);
const QColor kGridColour(196, 196, 196);
const QColor kFrameColour(64, 64, 64);

struct SlotColours {
    QColor text;
    QColor line;
};

// Indexed by slot: the darker colour of a pair is for labels and legend, the paler one for the
// line.
const SlotColours kSlotColours[kSeriesSlots] = {
    {QColor(200, 0, 0), QColor(255, 100, 100)},
    {QColor(0, 200, 0), QColor(100, 255, 100)},
    {QColor(0, 0, 200), QColor(100, 100, 255)},
    {QColor(200, 0, 200), QColor(255, 100, 255)},
};
const SlotColours kGreyColours{QColor(64, 64, 64), QColor(128, 128, 128)};

QFont GraphFont(bool bold) {
    QFont font(Utf8("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    // A size in pixels does not follow the screen's DPI, so the labels keep their proportion to
    // the pixel margins and insets above.
    font.setPixelSize(kFontPixels);
    font.setBold(bold);
    return font;
}

}  // namespace

// The graph's window: a static edge around a client area that shows the image.
class GraphWnd::Canvas : public QFrame {
public:
    Canvas(GraphWnd& graph, QWidget* parent) : QFrame(parent), graph_(graph) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
        setCursor(Qt::ArrowCursor);
        // Qt no longer clears the widget before a paint, so paintEvent must cover every pixel: the
        // frame paints the edge and the image fills the contents rectangle.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        painter.drawImage(contentsRect().topLeft(), graph_.image_);
    }

    void resizeEvent(QResizeEvent* event) override {
        QFrame::resizeEvent(event);
        // The contents rectangle leaves out the frame: a 200 x 100 widget with its 1-pixel edge
        // gives an image of 198 x 98.
        graph_.OnSize(contentsRect().size());
    }

private:
    GraphWnd& graph_;
};

GraphWnd::GraphWnd() : font_(GraphFont(false)), boldFont_(GraphFont(true)) {}

GraphWnd::~GraphWnd() {
    Destroy();
}

bool GraphWnd::Create(QWidget* parent, const QRect& rect) {
    Destroy();
    window_ = new Canvas(*this, parent);
    window_->setGeometry(rect);  // sizes the image and draws
    // Qt holds back the resize event of a widget that is not shown yet, so this call gives the
    // first image and plot area before show.
    OnSize(window_->contentsRect().size());
    window_->show();
    return true;
}

// The parent may already have deleted the canvas. The QPointer is then null and the delete does
// nothing; after a delete here it turns null by itself, so Exists needs no flag.
void GraphWnd::Destroy() {
    delete window_.data();
    image_ = QImage();
}

QWidget* GraphWnd::Window() const {
    return window_.data();
}

void GraphWnd::Move(const QRect& rect) {
    if (window_) {
        window_->setGeometry(rect);
    }
}

// Without a window the choice is only stored; Create draws it later.
void GraphWnd::SetSeries(const Selectors& selectors, int stepMs) {
    series = selectors;
    timeStep = stepMs;
    Update();
}

void GraphWnd::ClearSeries() {
    series.fill(-1);
    Update();
}

// Without a window nothing is recomputed, so Scale keeps its last result. The last call only
// schedules a paint, so several updates in a row may reach the screen as one.
void GraphWnd::Update() {
    if (!window_) {
        return;
    }
    Recompute();
    Draw();
    window_->update();
}

void GraphWnd::OnSize(const QSize& client) {
    if (image_.isNull() || image_.size() != client) {
        // A new image holds undefined pixels until Draw fills it. An empty client size gives a
        // null image, which Draw skips.
        image_ = QImage(client, QImage::Format_RGB32);
    }
    // A client 198 wide gives a plot from x = 3 with width 192; one narrower than both margins
    // gives width 0, not a negative one.
    plot_ = {kPlotMargin, kPlotMargin, std::max(0, client.width() - 2 * kPlotMargin),
             std::max(0, client.height() - 2 * kPlotMargin)};
    Update();
}

void GraphWnd::Recompute() {
    const SeriesNames names{nameText, serialText};
    for (size_t slot = 0; slot < scales_.size(); ++slot) {
        scales_[slot] = ComputeSeriesScale(series[slot], points, plot_, names);
    }
    axis_ = ComputeTimeAxis(points.size(), timeStep, plot_);
}

void GraphWnd::Draw() {
    if (image_.isNull()) {
        return;
    }
    image_.fill(kBackground);
    QPainter painter(&image_);
    painter.setFont(font_);
    painter.setBackgroundMode(Qt::TransparentMode);
    // Later steps paint over earlier ones: the series lie on the grid and labels, and the frame
    // covers the line ends at the edge.
    DrawGrid(painter);
    DrawTimeAxis(painter);
    DrawLegend(painter);
    DrawSeries(painter);
    DrawFrame(painter);
}

namespace {

const SlotColours& ColoursOf(size_t slot, bool grey) {
    return grey ? kGreyColours : kSlotColours[slot];
}

QPen DottedPen() {
    return QPen(kGridColour, 1, Qt::DotLine);
}

}  // namespace

void GraphWnd::DrawGrid(QPainter& painter) const {
    const QFontMetrics metrics(painter.font());
    // The first line, at the plot's top, and the last are left out, and so are their labels.
    for (int k = 1; k < kAxisLines - 1; ++k) {
        const int y = static_cast<int>(plot_.top + k * plot_.RowHeight());
        painter.setPen(DottedPen());
        painter.drawLine(plot_.left, y, plot_.Right(), y);
        for (size_t slot = 0; slot < scales_.size(); ++slot) {
            if (!scales_[slot].hasData) {
                continue;
            }
            const QString label = Utf8(scales_[slot].labels[static_cast<size_t>(k)]);
            // Each slot has its own place at a grid line: 0 and 1 at the left, 2 and 3 at the
            // right, the even ones above the line and the odd ones below.
            const bool right = slot >= 2;
            const bool above = slot % 2 == 0;
            const int x = right ? plot_.Right() - kLabelInset - metrics.horizontalAdvance(label)
                                : plot_.left + kLabelInset;
            const int top = above ? y - 1 - metrics.height() : y + 1;
            painter.setPen(ColoursOf(slot, grey).text);
            // drawText takes the baseline, so the ascent is added to the top of the text.
            painter.drawText(x, top + metrics.ascent(), label);
        }
    }
}

void GraphWnd::DrawTimeAxis(QPainter& painter) const {
    const QFontMetrics metrics(painter.font());
    for (size_t k = 0; k < axis_.labels.size(); ++k) {
        const int x = TimeLabelX(k, axis_, points.size(), plot_);
        painter.setPen(DottedPen());
        painter.drawLine(x, plot_.top, x, plot_.Bottom());
        painter.setPen(kFrameColour);
        const int top = plot_.Bottom() - metrics.height() - 2;
        painter.drawText(x + 2, top + metrics.ascent(), Utf8(axis_.labels[k]));
    }
}

void GraphWnd::DrawLegend(QPainter& painter) const {
    painter.save();
    if (grey) {
        painter.setFont(boldFont_);
    }
    // Measured after the font is chosen, since the bold font of grey mode is wider.
    const QFontMetrics metrics(painter.font());
    int x = kLegendX;
    for (size_t slot = 0; slot < scales_.size(); ++slot) {
        if (!scales_[slot].hasData) {
            continue;
        }
        const QString legend = Utf8(scales_[slot].legend);
        painter.setPen(ColoursOf(slot, grey).text);
        painter.drawText(x, kLegendY + metrics.ascent(), legend);
        // Only slots with data take up room: a legend 50 pixels wide at x = 40 puts the next one
        // at 96.
        x += metrics.horizontalAdvance(legend) + kLegendGap;
    }
    painter.restore();
}

void GraphWnd::DrawSeries(QPainter& painter) const {
    for (size_t slot = 0; slot < scales_.size(); ++slot) {
        const SeriesScale& scale = scales_[slot];
        if (!scale.hasData) {
            continue;
        }
        painter.setPen(QPen(ColoursOf(slot, grey).line, 2, Qt::SolidLine));
        std::optional<QPoint> previous;  // the end of the line being drawn
        for (size_t i = 0; i < points.size(); ++i) {
            if (!HasValue(points[i], series[slot])) {
                previous.reset();
                continue;
            }
            const double value = points[i].values[static_cast<size_t>(series[slot])];
            const QPoint at(PointX(i, points.size(), plot_), ValueY(value, scale, plot_));
            if (previous) {
                painter.drawLine(*previous, at);
            }
            previous = at;
        }
    }
}

void GraphWnd::DrawFrame(QPainter& painter) const {
    painter.setPen(kFrameColour);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot_.left, plot_.top, plot_.width, plot_.height);
}
