#pragma once

#include <QString>
#include <QStringList>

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
};

// Plain text, not edited.
class GridColumnTraitText : public GridColumnTrait {};

// A line editor; allowed, when not empty, lists the only characters it keeps, and
// maxLength bounds the text (0: no bound).
class GridColumnTraitEdit : public GridColumnTrait {
public:
    explicit GridColumnTraitEdit(QString allowed = {}, int maxLength = 0)
        : allowed_(std::move(allowed)), maxLength_(maxLength) {}

    QWidget* CreateEditor(QWidget* parent) const override;
    void SetEditorText(QWidget* editor, const QString& text) const override;
    GridEditResult EditorResult(QWidget* editor) const override;

    // The characters of a digits-only editor.
    static QString Digits();

private:
    QString allowed_;
    int maxLength_;
};

// The number editor: drops every typed or pasted character but digits, "-" and ".";
// control keys work as usual.
class CGridColumnTraitEditFloat : public GridColumnTraitEdit {
public:
    explicit CGridColumnTraitEditFloat(int maxLength = 0)
        : GridColumnTraitEdit(Digits() + "-.", maxLength) {}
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
