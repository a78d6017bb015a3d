#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// What the sensor on the selected channel answered, entry by entry. Every text is the
// trimmed answer after the expected prefix; valid is 1 when it was answered in the current
// operation. The shapes: plain (one text), k fields split at commas, either of them with an
// error form (the error answer's text and its own flag), and the five coefficients.
template <size_t K>
struct FieldsEntry {
    std::array<std::string, K> texts{};
    int32_t valid = 0;
};

template <size_t K>
struct FieldsErrorEntry {
    std::array<std::string, K> texts{};
    int32_t valid = 0;
    std::string errorText;
    int32_t errorValid = 0;
};

using PlainEntry = FieldsEntry<1>;
using ErrorEntry = FieldsErrorEntry<1>;

inline constexpr size_t kCoefficientCount = 5;

struct CoefficientsEntry {
    std::array<std::string, kCoefficientCount> texts{};
    std::array<int32_t, kCoefficientCount> valid{};
};

// The entries in the order the instrument's tools have always kept them.
struct SensorData {
    ErrorEntry DT;
    PlainEntry DV;
    ErrorEntry ST;
    PlainEntry V1, V2, C1, C2;
    PlainEntry IM, UT, DS, CD, CA, KS, SS, IS, CL, CH;
    PlainEntry AV, RG, RL, BS, SB, IZ, RS, MD, FS, U0, KK, UL;
    CoefficientsEntry K;
    PlainEntry WH, BB, BR, DZ, DC;
    FieldsErrorEntry<2> TH;
    ErrorEntry RP;
    FieldsEntry<3> PV;
    FieldsErrorEntry<2> RH;
    PlainEntry PW;
    ErrorEntry SH;
    PlainEntry TG, A1, KT, T0, H0, MG, MP;
    FieldsEntry<3> PI;
    PlainEntry S1, S2;
    FieldsEntry<4> R0, LP, CP;
    FieldsErrorEntry<3> DW;
    PlainEntry LE;
};

// A passport value queued for writing and whether it is to be written.
struct TextWriteItem {
    std::string value;
    int32_t enabled = 0;
};

struct NumberWriteItem {
    float value = 0;
    int32_t enabled = 0;
};

// The sensor passport values queued for writing.
struct SensorWriteSet {
    TextWriteItem IS, DS, CD, CA, UT;
    NumberWriteItem CL, CH;
    NumberWriteItem LE{100.0f, 0};
    TextWriteItem IM;
};

bool AnySensorItemEnabled(const SensorWriteSet& set);

// Passport numbers travel and are kept with one decimal.
std::string FormatTenths(float value);
