#include "device/internal_write_forms.h"

#include <span>

#include "device/loop_settings.h"

namespace {

constexpr auto W = NumberKind::kWhole;
constexpr auto F = NumberKind::kFraction;

// By kind: V1, V2, C1, C2, AV, RG, RL, BS, SB, IZ, RS, MD, FS, U0, KK, UL, K0..K4, WH, BB,
// BR, DZ, DC, TG, A1, KT, T0, H0, MG, MP, PI, S1, S2, R0 (two results), LP, R0 (four
// results), CP, LS, LE, the channel.
// clang-format off
constexpr InternalWriteForm kForms[] = {
    {1, 1, F},  {2, 1, F},  {kFirstCalibrationPointKind, 1, F},
    {kSecondCalibrationPointKind, 1, F},
    {5, 1, W},  {6, 1, W},  {7, 1, W},  {8, 1, W},  {9, 1, W},  {10, 1, W}, {11, 1, W},
    {12, 1, W}, {13, 1, W}, {14, 1, W}, {15, 1, F}, {16, 1, W}, {17, 5, F}, {18, 1, W},
    {19, 1, W}, {20, 1, W}, {21, 1, W}, {22, 1, W}, {23, 1, W}, {24, 1, F}, {25, 1, F},
    {26, 1, F}, {27, 1, W}, {28, 1, W}, {29, 1, W}, {30, 3, F}, {31, 1, F}, {32, 1, F},
    {33, 1, F}, {kLogParametersKind, 4, W}, {35, 1, F}, {36, 4, F}, {37, 2, W},
    {kLowerExplosiveLimitKind, 1, F}, {kChannelKind, 1, W},
};
// clang-format on

}  // namespace

const InternalWriteForm* FindInternalWriteForm(int32_t kind) {
    for (const InternalWriteForm& form : std::span(kForms)) {
        if (form.kind == kind) {
            return &form;
        }
    }
    return nullptr;
}
