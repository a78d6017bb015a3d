/*
 * Stacks a tab bar on a styled frame and passes the bar's tab changes to one callback. Geometry is
 * set by hand in resizeEvent, which inserting a tab also runs.
 */
#include "platform/tab_control.h"

#include <QFrame>
#include <QTabBar>

TabControl::TabControl(QWidget* parent) : QWidget(parent) {
    bar_ = new QTabBar(this);
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame_ = frame;
    connect(bar_, &QTabBar::currentChanged, this, [this](int) {
        if (changed_) {
            changed_();
        }
    });
}

void TabControl::InsertItem(int index, const QString& title) {
    bar_->insertTab(index, title);
    // A new tab can change the bar's height hint, so the layout is redone; the handler ignores its
    // event, so null will do.
    resizeEvent(nullptr);
}

int TabControl::Count() const {
    return bar_->count();
}

int TabControl::CurrentIndex() const {
    return bar_->currentIndex();
}

void TabControl::SetCurrentIndex(int index) {
    bar_->setCurrentIndex(index);
}

QString TabControl::ItemText(int index) const {
    return bar_->tabText(index);
}

QRect TabControl::DisplayRect() const {
    const QRect area = frame_->geometry().adjusted(2, 2, -2, -2);
    return area.translated(pos());
}

void TabControl::resizeEvent(QResizeEvent* /*event*/) {
    const int barHeight = bar_->sizeHint().height();
    bar_->setGeometry(0, 0, width(), barHeight);
    // The frame overlaps the bar by one pixel: with height 300 and a bar of 24 it runs from 23 to
    // 300.
    frame_->setGeometry(0, barHeight - 1, width(), height() - barHeight + 1);
}
