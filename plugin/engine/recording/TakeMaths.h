#pragma once

#include "engine/timing/TempoGrid.h"

#include <juce_core/juce_core.h>

namespace tessaroon
{

/** The arithmetic of takes: their length, the fade of their end into the pre-roll and the
    silence test. Pure functions; any thread. */
namespace TakeMaths
{

/** A take's length in samples: `bars` bars of the grid, rounded up. */
juce::int64 takeLengthInSamples (const TempoGrid& grid, int bars);

/** The fewest samples a take of `bars` bars has when its boundary comes: the boundaries fall on
    the nearest sample, so one whose bars are no whole number of samples may end a sample short
    of its length. */
juce::int64 shortestTakeAtBoundary (const TempoGrid& grid, int bars);

/** The crossfade length in samples: seconds · rate rounded down, 0 when seconds is not above 0. */
int crossfadeLengthInSamples (double seconds, double sampleRate);

/** One sample of a take's closing fade: at fade position t of `length` the live sample has given
    way by t / length to the pre-roll sample, so the take's last sample leads into its first. */
inline float crossfade (float live, float preRoll, int t, int length) noexcept
{
    const auto weight = static_cast<double> (t) / length;
    return static_cast<float> (preRoll * weight + live * (1.0 - weight));
}

/** True when the RMS level of `count` samples whose squares sum to sumOfSquares lies above the
    threshold; a level exactly at the threshold is not signal. */
bool isAboveThreshold (double sumOfSquares, int count, double threshold);

} // namespace TakeMaths

} // namespace tessaroon
