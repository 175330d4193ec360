#pragma once

#include <cmath>

namespace PluginParameters
{

/** The nearest integer, halves to even: the rounding the dialog layouts are computed with. */
inline int nearest (double value) noexcept
{
    return static_cast<int> (std::nearbyint (value));
}

} // namespace PluginParameters
