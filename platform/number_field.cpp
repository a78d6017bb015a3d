/*
 * Checks typed numbers in two stages. While the user types, the validator judges whether the text
 * could still become a number, and the field is coloured accordingly without blocking a key. When
 * a dialog wants the values, the text must be a complete number and, where a quantity is given,
 * pass its check. The first refusal marks its field, shows a message and yields no values at all.
 */
#include "platform/number_field.h"

#include <QLineEdit>
#include <QPalette>

#include "platform/dialog_window.h"
#include "platform/prompts.h"
#include "platform/utf8_text.h"
#include "resources/string_table.h"

namespace {

// The background of a field that holds no number of its kind.
const QColor kRefusedColour(255, 200, 200);

}  // namespace

QValidator::State TypedNumberValidator::validate(QString& input, int& /*position*/) const {
    // Invalid is never returned, since the line edit would then reject the key. Intermediate keeps
    // the text but makes hasAcceptableInput() false, which drives the marking.
    return IsTypedNumberPrefix(input.toStdString(), kind_) ? Acceptable : Intermediate;
}

void MakeNumberField(QLineEdit& edit, NumberKind kind) {
    // The edit is parent of the validator and context of the connection, so both end with it.
    // textChanged also covers texts set by the program.
    edit.setValidator(new TypedNumberValidator(kind, &edit));
    QObject::connect(&edit, &QLineEdit::textChanged, &edit,
                     [field = &edit] { MarkNumberField(*field, !field->hasAcceptableInput()); });
}

NumberKind NumberFieldKind(const QLineEdit& edit) {
    const auto* validator = dynamic_cast<const TypedNumberValidator*>(edit.validator());
    return validator != nullptr ? validator->Kind() : NumberKind::kFraction;
}

void MarkNumberField(QLineEdit& edit, bool refused) {
    QPalette palette;  // an empty palette takes the parent's again
    if (refused) {
        palette = edit.palette();
        palette.setColor(QPalette::Base, kRefusedColour);
    }
    edit.setPalette(palette);
    edit.setToolTip(refused ? Utf8(ExpectedNumberText(NumberFieldKind(edit))) : QString());
}

std::string ExpectedNumberText(NumberKind kind) {
    return std::string(StringText(kind == NumberKind::kWhole ? StringId::kExpectWholeNumber
                                                             : StringId::kExpectNumber));
}

namespace {

// A missing control reads as blank, so a non-empty result also proves that edit is not null; the
// callers dereference it on that ground.
std::string FieldText(const QLineEdit* edit) {
    return edit != nullptr ? TypedText(edit->text()) : std::string();
}

}  // namespace

bool NumberFieldsAccepted(DialogWindow& window, std::span<const int> ids) {
    for (const int id : ids) {
        auto* edit = window.ControlAs<QLineEdit>(id);
        const std::string typed = FieldText(edit);
        const NumberKind kind = edit != nullptr ? NumberFieldKind(*edit) : NumberKind::kFraction;
        // This is stricter than the validator, which also accepts the mere beginning of a number.
        if (!typed.empty() && !TypedNumberText(typed, kind)) {
            MarkNumberField(*edit, true);
            ShowMessage(&window, ExpectedNumberText(kind), StringText(StringId::kCaptionWarning),
                        PromptIcon::Warning);
            return false;
        }
    }
    return true;
}

std::optional<std::vector<std::string>> TypedNumbers(DialogWindow& window,
                                                     std::span<const int> ids) {
    return TypedNumbers(window, ids, {});
}

std::optional<std::vector<std::string>> TypedNumbers(DialogWindow& window, std::span<const int> ids,
                                                     std::span<const Quantity* const> quantities) {
    // The kinds of all fields are checked before any quantity, so a wrong kind in the last field
    // is reported ahead of a value out of range in the first.
    if (!NumberFieldsAccepted(window, ids)) {
        return std::nullopt;
    }
    std::vector<std::string> numbers;
    for (size_t k = 0; k < ids.size(); ++k) {
        auto* edit = window.ControlAs<QLineEdit>(ids[k]);
        const std::string typed = FieldText(edit);
        if (typed.empty()) {
            // A blank field ends the call without a mark or a message.
            return std::nullopt;
        }
        // A list shorter than ids, such as the empty one of the overload above, leaves the
        // remaining fields with a check of kind only.
        const Quantity* quantity = k < quantities.size() ? quantities[k] : nullptr;
        if (quantity == nullptr) {
            // The dereference holds because NumberFieldsAccepted already converted this text with
            // the same kind.
            numbers.push_back(*TypedNumberText(typed, NumberFieldKind(*edit)));
            continue;
        }
        QuantityCheck check = CheckQuantityText(*quantity, typed);
        if (!check) {
            RefuseNumberField(window, *edit, check.refusal);
            return std::nullopt;
        }
        numbers.push_back(std::move(check.text));
    }
    return numbers;
}

std::optional<std::vector<std::string>> SettingNumbers(DialogWindow& window,
                                                       std::span<const int> ids, int kind) {
    std::vector<const Quantity*> quantities;
    for (size_t k = 0; k < ids.size(); ++k) {
        // The k-th id is paired with the k-th quantity of the kind, so ids must follow that order.
        quantities.push_back(SettingQuantity(kind, k));
    }
    return TypedNumbers(window, ids, quantities);
}

void RefuseNumberField(DialogWindow& window, QLineEdit& edit, const std::string& message) {
    MarkNumberField(edit, true);
    // This must follow MarkNumberField, which sets the general tip for the kind. The next change
    // of the text sets mark and tip anew.
    edit.setToolTip(Utf8(message));
    ShowMessage(&window, message, StringText(StringId::kCaptionWarning), PromptIcon::Warning);
}
