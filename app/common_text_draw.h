#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

class QPainter;
class QPalette;

// The largest height from maxHeight down to 2 for which fits holds, or -1 when none does.
int FitTextHeight(int maxHeight, const std::function<bool(int height)>& fits);

// Draws a text as large as it fits into a rectangle. The fitted font is kept until Reset, so
// a changing text of similar length (a running stopwatch) does not fit again on every draw;
// the owner resets when the rectangle or the length of the text changes.
class TCommonTextDraw {
public:
    explicit TCommonTextDraw(int maxHeight) : maxHeight_(maxHeight) {}

    void Draw(QPainter& painter, const QRect& rect, const QString& text, const QColor& color);
    // A box with a one-pixel outline in the text colour, filled with the button colour, and
    // the text drawn inside the outline.
    void DrawBox(QPainter& painter, const QRect& rect, const QString& text,
                 const QPalette& colours);
    void Reset();

    // The cached font's character height in pixels, -1 when no font is made.
    int FontHeight() const { return font_ ? font_->pixelSize() : -1; }

private:
    static QFont MakeFont(int height);

    int maxHeight_;
    std::optional<QFont> font_;
};
