/*
 * Scales a tempo by a factor, clamped only in the direction of the step.
 */
#include "editor/TempoStep.h"

#include <algorithm>

namespace tessaroon
{

std::optional<double> steppedTempo (double bpm, double factor, double minBpm, double maxBpm) noexcept
{
    // The negated test also rejects NaN, which fails every comparison.
    if (! (bpm > 0.0))
        return std::nullopt;

    const double stepped = bpm * factor;

    if (factor >= 1.0)
        return std::max (bpm, std::min (stepped, maxBpm));

    return std::min (bpm, std::max (stepped, minBpm));
}

} // namespace tessaroon
