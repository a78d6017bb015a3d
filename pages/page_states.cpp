#include "pages/page_states.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int kStartStates[] = {1, 3, 5, 6, 7, 11, 14, 16, 19};
constexpr int kClearStates[] = {1, 3, 11, 14, 16, 19};

template <size_t N>
bool In(const int (&states)[N], int state) {
    return std::ranges::find(states, state) != std::end(states);
}

}  // namespace

bool InStartSet(int state) {
    return In(kStartStates, state);
}

bool InClearSet(int state) {
    return In(kClearStates, state);
}
