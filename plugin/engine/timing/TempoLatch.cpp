/*
 * Checks tempo and time-signature values before the engine takes them over, and rescales a bar
 * count so that a length survives a change of signature or tempo.
 */
#include "engine/timing/TempoLatch.h"

#include "engine/timing/BeatGrid.h"

namespace tessaroon
{

bool isLatchableTempo (double bpm) noexcept
{
    return bpm > 0.0 || bpm == notSet;
}

bool isLatchableSignatureValue (int value) noexcept
{
    return value > 0 || value == static_cast<int> (notSet);
}

bool canRun (double bpm, int numerator, int denominator) noexcept
{
    return bpm > 0.0 && numerator > 0 && denominator > 0;
}

namespace
{
    int atLeastOneBar (double bars) noexcept
    {
        return static_cast<int> (juce::jlimit<juce::int64> (1, 100000, nearestEven (bars)));
    }
}

// Example: 4 bars of 4/4 moved to 3/4 are 4·1/0.75 = 5.33 bars, which rounds to 5; atLeastOneBar
// clamps any result to 1..100000.
int barsForTimeSignature (int bars, int oldNum, int oldDen, int newNum, int newDen) noexcept
{
    if (oldNum <= 0 || oldDen <= 0 || newNum <= 0 || newDen <= 0)
        return bars;

    const double oldLength = static_cast<double> (oldNum) / oldDen;
    const double newLength = static_cast<double> (newNum) / newDen;
    return atLeastOneBar (bars * oldLength / newLength);
}

int barsForTempo (int bars, double oldBpm, double newBpm) noexcept
{
    if (oldBpm <= 0.0 || newBpm <= 0.0)
        return bars;

    return atLeastOneBar (bars * newBpm / oldBpm);
}

} // namespace tessaroon
