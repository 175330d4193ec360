#pragma once

#include <optional>

namespace tessaroon
{

/** The tempo after the view's "×2" or "÷2" button (factor 2 or 0.5): doubling never lowers the
    tempo and halving never raises it; the result goes no further than maxBpm up and minBpm down
    (the bpm parameter's range), and a tempo already beyond that bound stays as it is. Nothing
    while the tempo is not set (zero, negative or not a number). [any] */
std::optional<double> steppedTempo (double bpm, double factor, double minBpm, double maxBpm) noexcept;

} // namespace tessaroon
