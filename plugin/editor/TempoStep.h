#pragma once

#include <optional>

namespace tessaroon
{

/** The tempo after the view's "×2" or "÷2" button (factor 2 or 0.5), kept inside minBpm to maxBpm;
    nothing while the tempo is not set (zero, negative or not a number). [any] */
std::optional<double> steppedTempo (double bpm, double factor, double minBpm, double maxBpm) noexcept;

} // namespace tessaroon
