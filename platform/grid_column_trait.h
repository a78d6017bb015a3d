#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "text/typed_number.h"

class QWidget;

// What an editor gives back when an edit ends: the cell's new text and, for lists, the
// index of the chosen entry (-1 otherwise).
struct GridEditResult {
    QString text;
    int index = -1;

    bool operator==(const GridEditResult&) const = default;
};

// How the cells of a grid column (or a single cell) are edited. A trait makes the in-place
// editor, shows a cell's text in it and reads the result back; a trait without an editor
// leaves its cells read-only.
class GridColumnTrait {
public:
    virtual ~GridColumnTrait() = default;

    // The editor for a cell, or nullptr when the cell is not edited in place.
    virtual QWidget* CreateEditor(QWidget* /*parent*/) const { return nullptr; }
    virtual void SetEditorText(QWidget* /*editor*/, const QString& /*text*/) const {}
    virtual GridEditResult EditorResult(QWidget* /*editor*/) const { return {}; }
    // Image cells toggle their check box on a click instead of opening an editor.
    virtual bool TogglesCheckBox() const { return false; }
    // The kind of number the cells hold, or nothing when they hold no number.
    virtual std::optional<NumberKind> Number() const { return std::nullopt; }
};

// Plain text, not edited.
class GridColumnTraitText : public GridColumnTrait {};

// A line editor; maxLength bounds the text (0: no bound).
class GridColumnTraitEdit : public GridColumnTrait {
public:
    explicit GridColumnTraitEdit(int maxLength = 0) : maxLength_(maxLength) {}

    QWidget* CreateEditor(QWidget* parent) const override;
    void SetEditorText(QWidget* editor, const QString& text) const override;
    GridEditResult EditorResult(QWidget* editor) const override;

private:
    int maxLength_;
};

// A line editor of a number of its kind: it takes "," and "." alike where the number has
// a fraction, and keeps whatever else is typed, marked as refused, for the grid to refuse
// with a message (nothing typed is dropped).
class GridColumnTraitNumber : public GridColumnTraitEdit {
public:
    explicit GridColumnTraitNumber(NumberKind kind, int maxLength = 0)
        : GridColumnTraitEdit(maxLength), kind_(kind) {}

    QWidget* CreateEditor(QWidget* parent) const override;
    std::optional<NumberKind> Number() const override { return kind_; }

private:
    NumberKind kind_;
};

// The number editor of values with a fraction.
class CGridColumnTraitEditFloat : public GridColumnTraitNumber {
public:
    explicit CGridColumnTraitEditFloat(int maxLength = 0)
        : GridColumnTraitNumber(NumberKind::kFraction, maxLength) {}
};

// A drop-down list of fixed entries; the result carries the chosen entry's index. A cell
// whose text is none of the entries opens the list with no entry chosen.
class GridColumnTraitCombo : public GridColumnTrait {
public:
    explicit GridColumnTraitCombo(QStringList items) : items_(std::move(items)) {}

    QWidget* CreateEditor(QWidget* parent) const override;
    void SetEditorText(QWidget* editor, const QString& text) const override;
    GridEditResult EditorResult(QWidget* editor) const override;

private:
    QStringList items_;
};

// A date picker showing and giving dates as "dd.MM.yyyy"; a text that is no such date
// opens the picker at today's date.
class GridColumnTraitDate : public GridColumnTrait {
public:
    static constexpr const char* kFormat = "dd.MM.yyyy";

    QWidget* CreateEditor(QWidget* parent) const override;
    void SetEditorText(QWidget* editor, const QString& text) const override;
    GridEditResult EditorResult(QWidget* editor) const override;
};

// Cells showing an image of the grid's image list; a click on a check-box image toggles it.
class GridColumnTraitImage : public GridColumnTrait {
public:
    bool TogglesCheckBox() const override { return true; }
};
