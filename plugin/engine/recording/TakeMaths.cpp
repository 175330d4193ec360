#include "engine/recording/TakeMaths.h"

#include <cmath>

namespace tessaroon
{

namespace TakeMaths
{

double takeSeconds (int bars, int timeSigNum, int timeSigDen, double bpm)
{
    const auto quarterNotesPerBar = timeSigNum * 4.0 / timeSigDen;
    return bars * quarterNotesPerBar / (bpm / 60.0);
}

juce::int64 takeLengthInSamples (double seconds, double sampleRate)
{
    return static_cast<juce::int64> (std::ceil (seconds * sampleRate));
}

int crossfadeLengthInSamples (double seconds, double sampleRate)
{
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
