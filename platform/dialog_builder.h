#pragma once

#include <QWidget>
#include <functional>

class QButtonGroup;

#include "resources/dialogs/dialog_template.h"

// Dialog units to pixels for a font: x = units * average character width / 4, y = units *
// character height / 8.
struct DialogUnits {
    int baseWidth = 0;
    int baseHeight = 0;

    QRect ToPixels(int x, int y, int cx, int cy) const;
    int X(int units) const { return units * baseWidth / 4; }
    int Y(int units) const { return units * baseHeight / 8; }
};
DialogUnits DialogUnitsOf(const QFont& font);

// Makes the standard widgets of a template's controls, in template order, with their texts,
// styles and ids (the widget's "controlId" property), at no position yet. List texts hold
// their entries separated by '\n'. Clicks of buttons, check and radio boxes call
// command(id); edits, lists, tabs and address controls call change(id). Radio buttons form
// groups from a kGroup button up to the next one, as the desktop groups them.
class ControlMaker {
public:
    ControlMaker(QWidget* parent, std::function<void(int)> command, std::function<void(int)> change)
        : parent_(parent), command_(std::move(command)), change_(std::move(change)) {}

    QWidget* Make(const ControlTemplate& control);
    // Gives a widget made elsewhere the id and styles of its control.
    static void Adopt(const ControlTemplate& control, QWidget* widget);

private:
    QWidget* MakeWidget(const ControlTemplate& control);

    QWidget* parent_;
    std::function<void(int)> command_;
    std::function<void(int)> change_;
    QButtonGroup* radioGroup_ = nullptr;
};

// The id a widget carries, or 0.
int ControlIdOf(const QWidget* widget);
void SetControlId(QWidget* widget, int id);
