#pragma once

#include <QValidator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "domain/quantity.h"
#include "text/typed_number.h"

class DialogWindow;
class QLineEdit;
class QWidget;

// Lets through, key by key, what could still become a number of its kind: "," and "."
// alike where the number has a fraction. Whatever else is typed stays in the field as an
// unfinished text (never dropped), so that the field shows it refused and a write says why,
// instead of the text turning silently into another number ("15.6" into 156).
class TypedNumberValidator : public QValidator {
public:
    TypedNumberValidator(NumberKind kind, QObject* parent) : QValidator(parent), kind_(kind) {}

    State validate(QString& input, int& position) const override;
    NumberKind Kind() const { return kind_; }

private:
    NumberKind kind_;
};

// Makes edit a number field of kind: the validator above, and the field marked while it
// holds what can become no such number.
void MakeNumberField(QLineEdit& edit, NumberKind kind);
// The kind of a number field; a fraction for an edit that is none.
NumberKind NumberFieldKind(const QLineEdit& edit);
// Marks a number field as refused, with what it expects as its tip, or clears the mark.
void MarkNumberField(QLineEdit& edit, bool refused);
// What a number field of kind expects, as said to the person.
std::string ExpectedNumberText(NumberKind kind);

// Whether each of the number fields ids of window holds a number of its kind or nothing but
// blanks; else the first that does not is marked, a message says what it expects, and false.
bool NumberFieldsAccepted(DialogWindow& window, std::span<const int> ids);

// The numbers typed into the number fields ids of window, in order, as they go on the wire.
// Nothing when a field is empty or blank; nothing, too, when a field holds no number of its
// kind: then that field is marked and a message says what it expects.
std::optional<std::vector<std::string>> TypedNumbers(DialogWindow& window,
                                                     std::span<const int> ids);
// The same, each field also within its quantity (one per id; null checks the kind only): a
// value outside it marks the field and a message names what is allowed.
std::optional<std::vector<std::string>> TypedNumbers(DialogWindow& window, std::span<const int> ids,
                                                     std::span<const Quantity* const> quantities);
// The numbers typed for the values of an internal-settings write of kind, each within its
// quantity.
std::optional<std::vector<std::string>> SettingNumbers(DialogWindow& window,
                                                       std::span<const int> ids, int kind);
// Marks a field as refused with the message as its tip, and shows the message.
void RefuseNumberField(DialogWindow& window, QLineEdit& edit, const std::string& message);
