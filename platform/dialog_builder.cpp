/*
 * Turns control descriptions into Qt widgets and converts dialog units to pixels. Make picks a
 * factory by the control's kind; the factory sets texts and styles and, for kinds that report to
 * the dialog, ties a signal to the command or change callback with the control's id. Adopt then
 * applies the id and the enabled and visible state. The current radio group is carried from one
 * control to the next, so the order of the calls matters.
 */
#include "platform/dialog_builder.h"
#include "platform/utf8_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "platform/ip_address_edit.h"
#include "platform/number_field.h"
#include "platform/tab_control.h"

namespace cs = control_style;

namespace {

// A Qt dynamic property, so a widget of any class can carry an id without subclassing.
// SetControlId and ControlIdOf must use the same key.
constexpr char kIdProperty[] = "controlId";

bool Has(const ControlTemplate& control, uint32_t flag) {
    return (control.style & flag) != 0;
}

// Centring wins when both flags are set; with neither, the text is left-aligned.
Qt::Alignment TextAlignment(const ControlTemplate& control) {
    if (Has(control, cs::kCenter)) {
        return Qt::AlignCenter;
    }
    if (Has(control, cs::kAlignRight)) {
        return Qt::AlignRight | Qt::AlignVCenter;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QWidget* MakeStatic(const ControlTemplate& control, QWidget* parent) {
    auto* label = new QLabel(Utf8(control.text), parent);
    label->setAlignment(Has(control, cs::kMultiline) ? TextAlignment(control) | Qt::AlignTop
                                                     : TextAlignment(control));
    label->setWordWrap(Has(control, cs::kMultiline));
    if (Has(control, cs::kBorder)) {
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
    }
    return label;
}

QWidget* MakeButton(const ControlTemplate& control, QWidget* parent,
                    const std::function<void(int)>& command) {
    auto* button = new QPushButton(Utf8(control.text), parent);
    // Enter presses only the template's default button, as in a dialog of the desktop.
    button->setAutoDefault(false);
    button->setDefault(control.kind == ControlKind::DefaultButton);
    // The id is copied because the template need not outlive the widget. The parent as context
    // ends the connection when it is destroyed.
    QObject::connect(button, &QPushButton::clicked, parent,
                     [command, id = control.id] { command(id); });
    return button;
}

QWidget* MakeRadio(const ControlTemplate& control, QWidget* parent, QButtonGroup*& group,
                   const std::function<void(int)>& command) {
    auto* radio = new QRadioButton(Utf8(control.text), parent);
    // Qt would otherwise make all radio buttons of one parent a single exclusive set; the
    // QButtonGroup does the excluding instead.
    radio->setAutoExclusive(false);
    // The group is a reference to the maker's member, so a new one also serves the radios that
    // follow. With kGroup on the first and third of four radios, the groups are 1-2 and 3-4. A
    // first radio without the flag still starts a group.
    if (Has(control, cs::kGroup) || group == nullptr) {
        group = new QButtonGroup(parent);
    }
    group->addButton(radio);
    // clicked, unlike toggled, does not fire when code calls setChecked, so only presses reach the
    // command.
    QObject::connect(radio, &QRadioButton::clicked, parent,
                     [command, id = control.id] { command(id); });
    return radio;
}

QWidget* MakeEdit(const ControlTemplate& control, QWidget* parent,
                  const std::function<void(int)>& change) {
    // A multiline edit is a different Qt class; of the styles handled here only read-only applies
    // to it.
    if (Has(control, cs::kMultiline)) {
        auto* edit = new QPlainTextEdit(Utf8(control.text), parent);
        edit->setReadOnly(Has(control, cs::kReadOnly));
        QObject::connect(edit, &QPlainTextEdit::textChanged, parent,
                         [change, id = control.id] { change(id); });
        return edit;
    }
    auto* edit = new QLineEdit(Utf8(control.text), parent);
    edit->setReadOnly(Has(control, cs::kReadOnly));
    edit->setAlignment(TextAlignment(control));
    if (Has(control, cs::kPassword)) {
        edit->setEchoMode(QLineEdit::Password);
    }
    // Whole numbers win when both number flags are set.
    if (Has(control, cs::kDigits) || Has(control, cs::kFraction)) {
        MakeNumberField(*edit,
                        Has(control, cs::kDigits) ? NumberKind::kWhole : NumberKind::kFraction);
    }
    // Connected last, so setting the template's text reports no change. Later changes made by code
    // do report, since textChanged does not tell them from typing.
    QObject::connect(edit, &QLineEdit::textChanged, parent,
                     [change, id = control.id] { change(id); });
    return edit;
}

QWidget* MakeCombo(const ControlTemplate& control, QWidget* parent,
                   const std::function<void(int)>& change) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(control.kind == ControlKind::ComboBox);
    // Splitting an empty string yields one empty entry, which would put a blank line in the list.
    if (!control.text.empty()) {
        combo->addItems(Utf8(control.text).split(QLatin1Char('\n')));
    }
    // Adding entries to an empty combo selects the first one, so the selection is cleared. This
    // comes before the connection and reports no change.
    combo->setCurrentIndex(-1);
    QObject::connect(combo, &QComboBox::currentIndexChanged, parent,
                     [change, id = control.id] { change(id); });
    return combo;
}

QWidget* MakeListBox(const ControlTemplate& control, QWidget* parent,
                     const std::function<void(int)>& change) {
    auto* list = new QListWidget(parent);
    // With sorting on, entries take their sorted place, so a row number need not match the
    // template's order.
    list->setSortingEnabled(Has(control, cs::kSorted));
    if (!control.text.empty()) {
        list->addItems(Utf8(control.text).split(QLatin1Char('\n')));
    }
    QObject::connect(list, &QListWidget::currentRowChanged, parent,
                     [change, id = control.id] { change(id); });
    return list;
}

QWidget* MakeTab(const ControlTemplate& control, QWidget* parent,
                 const std::function<void(int)>& change) {
    auto* tabs = new TabControl(parent);
    tabs->SetSelectionChanged([change, id = control.id] { change(id); });
    return tabs;
}

QWidget* MakeIpAddress(const ControlTemplate& control, QWidget* parent,
                       const std::function<void(int)>& change) {
    auto* address = new IpAddressEdit(parent);
    address->SetChanged([change, id = control.id] { change(id); });
    return address;
}

QWidget* MakeFrame(const ControlTemplate& control, QWidget* parent) {
    auto* frame = new QGroupBox(Utf8(control.text), parent);
    // A frame is drawn behind the controls placed over it.
    frame->lower();
    return frame;
}

QWidget* MakeCheckBox(const ControlTemplate& control, QWidget* parent,
                      const std::function<void(int)>& command) {
    auto* box = new QCheckBox(Utf8(control.text), parent);
    QObject::connect(box, &QCheckBox::clicked, parent, [command, id = control.id] { command(id); });
    return box;
}

}  // namespace

// Kinds made directly here, such as the list view, progress bar and canvas, get no callback;
// whoever uses them connects what is needed.
QWidget* ControlMaker::MakeWidget(const ControlTemplate& control) {
    QWidget* parent = parent_;
    const auto& command = command_;
    const auto& change = change_;
    switch (control.kind) {
        case ControlKind::Static:
            return MakeStatic(control, parent);
        case ControlKind::Frame:
            return MakeFrame(control, parent);
        case ControlKind::Button:
        case ControlKind::DefaultButton:
            return MakeButton(control, parent, command);
        case ControlKind::CheckBox:
            return MakeCheckBox(control, parent, command);
        case ControlKind::Radio:
            return MakeRadio(control, parent, radioGroup_, command);
        case ControlKind::Edit:
            return MakeEdit(control, parent, change);
        case ControlKind::DropDownList:
        case ControlKind::ComboBox:
            return MakeCombo(control, parent, change);
        case ControlKind::ListBox:
            return MakeListBox(control, parent, change);
        case ControlKind::ListView:
            return new QTableWidget(parent);
        case ControlKind::Tab:
            return MakeTab(control, parent, change);
        case ControlKind::IpAddress:
            return MakeIpAddress(control, parent, change);
        case ControlKind::Progress:
            return new QProgressBar(parent);
        case ControlKind::Canvas:
            return new QWidget(parent);
    }
    // Reached only by a value outside the enumerators; a plain widget keeps Adopt from getting a
    // null pointer.
    return new QWidget(parent);
}

// The four values are scaled separately and integer division drops the fraction: with a base width
// of 6, 7 units give 42 / 4 = 10 pixels.
QRect DialogUnits::ToPixels(int x, int y, int cx, int cy) const {
    return {X(x), Y(y), X(cx), Y(cy)};
}

DialogUnits DialogUnitsOf(const QFont& font) {
    // The average width of the Latin letters, as the desktop measures a dialog font.
    const QFontMetrics metrics(font);
    const QString letters = Utf8("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Divides by 52 letters with rounding: an advance of 340 gives 340 / 26 = 13, then (13 + 1) /
    // 2 = 7, where the plain average is about 6.5.
    const int width = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    return {width, metrics.height()};
}

QWidget* ControlMaker::Make(const ControlTemplate& control) {
    QWidget* widget = MakeWidget(control);
    Adopt(control, widget);
    return widget;
}

void ControlMaker::Adopt(const ControlTemplate& control, QWidget* widget) {
    SetControlId(widget, control.id);
    widget->setEnabled(!Has(control, cs::kDisabled));
    // A child made visible here appears only once its parent is shown; one hidden explicitly stays
    // hidden even then.
    widget->setVisible(!Has(control, cs::kHidden));
}

int ControlIdOf(const QWidget* widget) {
    // A widget without the property yields an invalid QVariant, which toInt turns into 0, so an id
    // of 0 cannot be told from none.
    return widget == nullptr ? 0 : widget->property(kIdProperty).toInt();
}

void SetControlId(QWidget* widget, int id) {
    widget->setProperty(kIdProperty, id);
}
