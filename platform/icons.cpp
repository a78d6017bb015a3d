/*
 * Draws the tool's small images in code instead of loading them. Each drawing starts from a
 * transparent square and is laid out on a grid of 16 by 16 units, so the same coordinates serve
 * any size.
 */
#include "platform/icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QPixmap Blank(int size) {
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined until it is filled, and the drawings leave parts of it
    // untouched.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap DetectorImage(int size) {
    QPixmap pixmap = Blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 32 a unit is 2 pixels, so the body below starts at (4, 2) and measures 24 by 28.
    const qreal unit = size / 16.0;
    painter.setPen(QPen(QColor(40, 40, 60), unit));
    painter.setBrush(QColor(245, 190, 40));
    painter.drawRoundedRect(QRectF(2 * unit, 1 * unit, 12 * unit, 14 * unit), 2 * unit, 2 * unit);
    painter.setBrush(QColor(30, 50, 70));
    painter.drawRect(QRectF(4 * unit, 3 * unit, 8 * unit, 5 * unit));
    painter.setBrush(QColor(40, 200, 70));
    painter.drawEllipse(QRectF(6 * unit, 10 * unit, 4 * unit, 4 * unit));
    return pixmap;
}

}  // namespace

QIcon ApplicationIcon() {
    QIcon icon;
    // Each size is drawn afresh, which keeps the edges sharper than scaling one image.
    for (const int size : {16, 32, 48, 64}) {
        icon.addPixmap(DetectorImage(size));
    }
    return icon;
}

QPixmap StatusImage(int status, int size) {
    QPixmap pixmap = Blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 16.0;
    switch (status) {
        case 0:
            // Without this the painter's default pen would outline the dot.
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(170, 170, 170));
            painter.drawEllipse(QRectF(5 * unit, 5 * unit, 6 * unit, 6 * unit));
            break;
        case 1: {
            painter.setPen(
                QPen(QColor(20, 150, 40), 2.5 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            tick.moveTo(3 * unit, 8.5 * unit);
            tick.lineTo(6.5 * unit, 12 * unit);
            tick.lineTo(13 * unit, 4 * unit);
            // No brush has been set, so the open path is stroked and not filled in.
            painter.drawPath(tick);
            break;
        }
        case 2:
            painter.setPen(QPen(QColor(210, 30, 30), 2.5 * unit, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(4 * unit, 4 * unit), QPointF(12 * unit, 12 * unit));
            painter.drawLine(QPointF(12 * unit, 4 * unit), QPointF(4 * unit, 12 * unit));
            break;
        default:
            break;
    }
    return pixmap;
}
