/*
 * Draws a single line of text centred in a rectangle, in the largest font size that fits. The
 * first draw searches for the size and keeps the font, and later draws reuse it without measuring
 * the fit again until Reset drops it. DrawBox paints a filled outline and then goes through Draw
 * for the text.
 */
#include "app/common_text_draw.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "platform/utf8_text.h"

namespace {

constexpr int kSmallestHeight = 2;

}  // namespace

int FitTextHeight(int maxHeight, const std::function<bool(int height)>& fits) {
    for (int height = maxHeight; height >= kSmallestHeight; --height) {
        if (fits(height)) {
            return height;
        }
    }
    // Also the result when maxHeight is below the smallest height, as the loop then never runs.
    return -1;
}

QFont TCommonTextDraw::MakeFont(int height) {
    QFont font(Utf8("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Normal);
    // The size is in pixels, so it can be compared directly with the rectangle and FontHeight can
    // read it back.
    font.setPixelSize(height);
    return font;
}

void TCommonTextDraw::Draw(QPainter& painter, const QRect& rect, const QString& text,
                           const QColor& color) {
    if (text.isEmpty()) {
        return;
    }
    if (!font_) {
        const int height = FitTextHeight(maxHeight_, [&](int tried) {
            const QFontMetrics metrics(MakeFont(tried), painter.device());
            return metrics.horizontalAdvance(text) <= rect.width() &&
                   metrics.height() <= rect.height();
        });
        // Nothing is drawn and font_ stays empty, so the next Draw searches again.
        if (height < 0) {
            return;
        }
        font_ = MakeFont(height);
    }
    const QFontMetrics metrics(*font_, painter.device());
    const int width = metrics.horizontalAdvance(text);
    // A text 60 wide in a rectangle 100 wide starts 20 from the left. If a kept font makes the
    // text wider than the rectangle, it starts at the left edge and runs over on the right.
    const int left = rect.left() + std::max(0, (rect.width() - width) / 2);
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(color);
    painter.setFont(*font_);
    painter.drawText(QRect(left, rect.top(), width, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
    painter.restore();
}

void TCommonTextDraw::DrawBox(QPainter& painter, const QRect& rect, const QString& text,
                              const QPalette& colours) {
    painter.save();
    painter.setPen(colours.color(QPalette::WindowText));
    painter.setBrush(colours.color(QPalette::Button));
    // A one-pixel pen draws the right and bottom lines just outside the given size, so one pixel
    // is taken off to keep the outline inside rect.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
    Draw(painter, rect.adjusted(1, 1, -1, -1), text, colours.color(QPalette::WindowText));
}

void TCommonTextDraw::Reset() {
    font_.reset();
}
