#pragma once

#include <clocale>
#include <string>

// Sets the C locale of a Russian desktop (decimal comma) for the life of the object, as the
// desktop toolkit does at start-up, and restores the previous one afterwards.
class RussianLocale {
public:
    RussianLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
        active_ = std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr;
    }
    ~RussianLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    RussianLocale(const RussianLocale&) = delete;
    RussianLocale& operator=(const RussianLocale&) = delete;

    // False when the system lacks the locale (scripts/install-deps generates it).
    bool Active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};
