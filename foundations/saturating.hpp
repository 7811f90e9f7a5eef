#pragma once
// Saved integers that grow (the wallet, the gems collected, the game count...) stop at their type's
// limits instead of wrapping: a save edited by hand or a very long history must never turn a wallet
// negative, and the overflow itself would be undefined.
#include <concepts>
#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/preferences.hpp"

namespace tessaro {

template <std::integral T> constexpr T saturatingAdd(T a, T b) {
    T sum{};
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

// Adds delta (negative to spend) to the saved integer under key, absent reading as 0, and returns the
// value written.
inline int32_t addToSavedInt(Preferences& prefs, std::string_view key, int32_t delta) {
    const int32_t value = saturatingAdd(prefs.getInt(key), delta);
    prefs.setInt(key, value);
    return value;
}

} // namespace tessaro
