/*
 * Makes the in-place editors of grid cells, fills them from a cell's text and reads the result
 * back. The grid's delegate calls CreateEditor, then SetEditorText, and takes EditorResult both
 * right after filling and at commit; equal results mean no edit. The traits keep no state per
 * edit, so one trait can serve a whole column.
 */
#include "platform/grid_column_trait.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>

#include "platform/number_field.h"
#include "platform/utf8_text.h"

QWidget* GridColumnTraitEdit::CreateEditor(QWidget* parent) const {
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (maxLength_ > 0) {
        edit->setMaxLength(maxLength_);
    }
    return edit;
}

void GridColumnTraitEdit::SetEditorText(QWidget* editor, const QString& text) const {
    // The cast relies on the editor coming from this trait's own CreateEditor.
    auto* edit = static_cast<QLineEdit*>(editor);
    edit->setText(text);
    edit->selectAll();
}

GridEditResult GridColumnTraitEdit::EditorResult(QWidget* editor) const {
    return {static_cast<QLineEdit*>(editor)->text(), -1};
}

QWidget* GridColumnTraitNumber::CreateEditor(QWidget* parent) const {
    QWidget* editor = GridColumnTraitEdit::CreateEditor(parent);
    MakeNumberField(*static_cast<QLineEdit*>(editor), kind_);
    return editor;
}

QWidget* GridColumnTraitCombo::CreateEditor(QWidget* parent) const {
    auto* combo = new QComboBox(parent);
    combo->addItems(items_);
    return combo;
}

void GridColumnTraitCombo::SetEditorText(QWidget* editor, const QString& text) const {
    auto* combo = static_cast<QComboBox*>(editor);
    // indexOf gives -1 for a text not in items_, which leaves no entry current.
    combo->setCurrentIndex(static_cast<int>(items_.indexOf(text)));
}

GridEditResult GridColumnTraitCombo::EditorResult(QWidget* editor) const {
    const auto* combo = static_cast<QComboBox*>(editor);
    return {combo->currentText(), combo->currentIndex()};
}

QWidget* GridColumnTraitDate::CreateEditor(QWidget* parent) const {
    auto* edit = new QDateEdit(parent);
    edit->setDisplayFormat(Utf8(kFormat));
    edit->setCalendarPopup(true);
    return edit;
}

void GridColumnTraitDate::SetEditorText(QWidget* editor, const QString& text) const {
    const QDate date = QDate::fromString(text, Utf8(kFormat));
    // A text such as "31.02.2024" parses to an invalid date, so the picker starts at today; left
    // untouched, it does not change the cell.
    static_cast<QDateEdit*>(editor)->setDate(date.isValid() ? date : QDate::currentDate());
}

GridEditResult GridColumnTraitDate::EditorResult(QWidget* editor) const {
    return {static_cast<QDateEdit*>(editor)->date().toString(Utf8(kFormat)), -1};
}
