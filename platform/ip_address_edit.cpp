/*
 * Joins four octet fields into one 32-bit address and splits it again. The first field is the
 * highest byte in both directions, so Address() gives back what SetAddress() put in.
 */
#include "platform/ip_address_edit.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

#include "platform/utf8_text.h"

IpAddressEdit::IpAddressEdit(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (i > 0) {
            layout->addWidget(new QLabel(Utf8("."), this));
        }
        auto* field = new QLineEdit(this);
        field->setValidator(new QIntValidator(0, 255, field));
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignCenter);
        // textEdited fires for the user's typing only, so SetAddress() and Clear() do not call
        // changed_.
        connect(field, &QLineEdit::textEdited, this, [this] {
            if (changed_) {
                changed_();
            }
        });
        layout->addWidget(field, 1);
        fields_[i] = field;
    }
}

uint32_t IpAddressEdit::Address() const {
    uint32_t address = 0;
    for (const QLineEdit* field : fields_) {
        address = (address << 8) | (field->text().toUInt() & 0xFFU);
    }
    return address;
}

void IpAddressEdit::SetAddress(uint32_t address) {
    for (size_t i = 0; i < fields_.size(); ++i) {
        // The shifts run 24, 16, 8, 0.
        const uint32_t octet = (address >> (8 * (3 - i))) & 0xFFU;
        fields_[i]->setText(QString::number(octet));
    }
}

void IpAddressEdit::Clear() {
    for (QLineEdit* field : fields_) {
        field->clear();
    }
}
