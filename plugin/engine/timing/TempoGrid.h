#pragma once

#include <juce_core/juce_core.h>

namespace tessaroon
{

/**
    The tempo grid: a time signature, a tempo in quarter notes per minute and a sample rate, and
    the lengths they give. A beat is one note of the denominator, a bar `numerator` beats.

    Every length is computed in one order: the integer-valued factors are multiplied first and
    divided once, so a length that is a whole number of samples comes out exact (no 88200.0000001
    that a ceil would turn into 88201). Pure value type; any thread.
*/
struct TempoGrid
{
    int numerator = 4;
    int denominator = 4;
    double bpm = 120.0;
    double sampleRate = 44100.0;

    /** All four values above 0: the lengths below are defined. */
    bool isValid() const noexcept;

    /** Quarter notes in one bar: numerator · 4 / denominator. */
    double quarterNotesPerBar() const noexcept;

    /** Seconds of `bars` bars (fractions allowed). */
    double secondsForBars (double bars) const noexcept;
    /** Seconds of one bar. */
    double barSeconds() const noexcept { return secondsForBars (1.0); }

    /** Samples of `bars` bars, not rounded. */
    double samplesForBars (double bars) const noexcept;
    /** Samples of `beats` beats, not rounded. */
    double samplesForBeats (double beats) const noexcept;
    /** Samples of one beat. */
    double samplesPerBeat() const noexcept { return samplesForBeats (1.0); }

    /** Beats in `samples` samples. */
    double beatsInSamples (double samples) const noexcept;
    /** Bars in `samples` samples. */
    double barsInSamples (double samples) const noexcept;

    /** Samples of `bars` bars rounded to the nearest sample (halves to even). */
    juce::int64 nearestSamplesForBars (int bars) const noexcept;

    /** The whole number of bars that holds `samples` samples, the last one possibly not full:
        ceil (bars - tolerance), so that audio a hair longer than whole bars is not given one
        more; at least 1, at most maxBars. */
    int barsToHold (juce::int64 samples, double tolerance, int maxBars) const noexcept;
};

} // namespace tessaroon
