#pragma once

#include <optional>

namespace tessaroon
{

/** The tempo range the main view offers, in beats per minute. */
constexpr double minViewBpm = 20.0;
constexpr double maxViewBpm = 500.0;

/** The tempo after the view's "×2" or "÷2" button (factor 2 or 0.5): kept inside the view's
    range; nothing while the tempo is not set (zero, negative or not a number). [any] */
std::optional<double> steppedTempo (double bpm, double factor) noexcept;

} // namespace tessaroon
