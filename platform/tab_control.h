#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class QTabBar;

// A tab strip over a framed display area. The pages are not its children: their owner
// places them over DisplayRect and shows the one of the current tab.
class TabControl : public QWidget {
public:
    explicit TabControl(QWidget* parent);

    void InsertItem(int index, const QString& title);
    int Count() const;
    int CurrentIndex() const;
    void SetCurrentIndex(int index);
    QString ItemText(int index) const;
    // The display area below the strip, in the coordinates of the parent widget.
    QRect DisplayRect() const;

    // Called after the user or SetCurrentIndex changed the tab.
    void SetSelectionChanged(std::function<void()> changed) { changed_ = std::move(changed); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabBar* bar_;
    QWidget* frame_;
    std::function<void()> changed_;
};
