#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class QLineEdit;

// An IPv4 address in four octet fields (0..255 each). A blank control has the address 0.
class IpAddressEdit : public QWidget {
public:
    explicit IpAddressEdit(QWidget* parent);

    // First octet in the most significant byte; blank fields count as 0.
    uint32_t Address() const;
    void SetAddress(uint32_t address);
    void Clear();
    QLineEdit* Field(int index) const { return fields_.at(static_cast<size_t>(index)); }

    void SetChanged(std::function<void()> changed) { changed_ = std::move(changed); }

private:
    std::array<QLineEdit*, 4> fields_{};
    std::function<void()> changed_;
};
