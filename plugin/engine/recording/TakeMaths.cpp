/*
 * Turns bar counts into sample counts, seconds into crossfade samples, and a sum of squares into
 * an RMS threshold test.
 */
#include "engine/recording/TakeMaths.h"

#include <cmath>

namespace tessaroon
{

namespace TakeMaths
{

juce::int64 takeLengthInSamples (const TempoGrid& grid, int bars)
{
    return static_cast<juce::int64> (std::ceil (grid.samplesForBars (bars)));
}

juce::int64 shortestTakeAtBoundary (const TempoGrid& grid, int bars)
{
    return static_cast<juce::int64> (std::floor (grid.samplesForBars (bars)));
}

int crossfadeLengthInSamples (double seconds, double sampleRate)
{
    // The negated test also sends NaN to 0, which a plain seconds <= 0 test would let through.
    if (! (seconds > 0.0))
        return 0;

    return static_cast<int> (std::floor (seconds * sampleRate));
}

bool isAboveThreshold (double sumOfSquares, int count, double threshold)
{
    return std::sqrt (std::max (0.0, sumOfSquares) / count) > threshold;
}

} // namespace TakeMaths

} // namespace tessaroon
