#include "editor/TempoStep.h"

#include <algorithm>

namespace tessaroon
{

std::optional<double> steppedTempo (double bpm, double factor) noexcept
{
    if (! (bpm > 0.0))
        return std::nullopt;

    return std::clamp (bpm * factor, minViewBpm, maxViewBpm);
}

} // namespace tessaroon
