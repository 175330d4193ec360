#include "editor/TempoStep.h"

#include <algorithm>

namespace tessaroon
{

std::optional<double> steppedTempo (double bpm, double factor, double minBpm, double maxBpm) noexcept
{
    if (! (bpm > 0.0))
        return std::nullopt;

    return std::clamp (bpm * factor, minBpm, maxBpm);
}

} // namespace tessaroon
