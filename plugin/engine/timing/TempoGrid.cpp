/*
 * Converts between bars, beats, seconds and samples for one time signature, tempo and sample rate.
 * Each conversion is a single product of its factors divided once, with 240 turning quarter notes
 * per minute into whole-note units.
 */
#include "engine/timing/TempoGrid.h"

#include "engine/dsp/Rounding.h"

#include <cmath>

namespace tessaroon
{

namespace
{
    /** Whole-note units: 240 seconds · quarter notes per minute hold one beat of denominator 1. */
    constexpr double secondsPerMinuteTimesFour = 240.0;
}

bool TempoGrid::isValid() const noexcept
{
    return numerator > 0 && denominator > 0 && bpm > 0.0 && sampleRate > 0.0;
}

double TempoGrid::quarterNotesPerBar() const noexcept
{
    return numerator * 4.0 / denominator;
}

double TempoGrid::secondsForBars (double bars) const noexcept
{
    return bars * numerator * secondsPerMinuteTimesFour / (denominator * bpm);
}

// At 4/4, 120 bpm and 44100 Hz one bar is 1·4·240·44100 / (4·120) = 42336000 / 480 = 88200 samples
// exactly.
double TempoGrid::samplesForBars (double bars) const noexcept
{
    return bars * numerator * secondsPerMinuteTimesFour * sampleRate / (denominator * bpm);
}

double TempoGrid::samplesForBeats (double beats) const noexcept
{
    return beats * secondsPerMinuteTimesFour * sampleRate / (denominator * bpm);
}

double TempoGrid::beatsInSamples (double samples) const noexcept
{
    return samples * denominator * bpm / (secondsPerMinuteTimesFour * sampleRate);
}

double TempoGrid::barsInSamples (double samples) const noexcept
{
    return samples * denominator * bpm / (numerator * secondsPerMinuteTimesFour * sampleRate);
}

juce::int64 TempoGrid::nearestSamplesForBars (int bars) const noexcept
{
    return dsp::nearest (samplesForBars (bars));
}

// At that grid 88300 samples are 1.0011 bars; with tolerance 0.01 the ceil of 0.9911 gives 1 bar,
// not 2, and the result is then clamped to 1..maxBars.
int TempoGrid::barsToHold (juce::int64 samples, double tolerance, int maxBars) const noexcept
{
    const auto bars = std::ceil (barsInSamples (static_cast<double> (samples)) - tolerance);
    return static_cast<int> (juce::jlimit (1.0, static_cast<double> (maxBars), bars));
}

} // namespace tessaroon
