#pragma once

#include <cmath>
#include <cstdint>

namespace tessaroon::dsp
{

/** The engine's one rounding rule for lengths, bar counts and tempos: the nearest integer, with
    halves going to the even neighbour (72.5 -> 72, 73.5 -> 74, -2.5 -> -2). Pure; any thread.
    The value must be finite and lie within the 64-bit integer range. */
inline std::int64_t nearest (double value) noexcept
{
    const auto below = std::floor (value);
    const auto fraction = value - below; // exact for every double
    auto result = static_cast<std::int64_t> (below);

    if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0))
        ++result;

    return result;
}

/** The remainder of value / modulus in [0, modulus), also for negative values. modulus > 0. */
inline std::int64_t floorMod (std::int64_t value, std::int64_t modulus) noexcept
{
    const auto remainder = value % modulus;
    return remainder < 0 ? remainder + modulus : remainder;
}

} // namespace tessaroon::dsp
