#include "engine/timing/BeatGrid.h"

#include <cmath>

namespace tessaroon
{

juce::int64 nearestEven (double x) noexcept
{
    return static_cast<juce::int64> (std::nearbyint (x));
}

juce::int64 hostSamplePosition (double ppq, double bpm, double sampleRate) noexcept
{
    return nearestEven (ppq * sampleRate * 60.0 / bpm);
}

namespace
{
    /** The sample within the block of the last whole beat before beatsEnd, at most n - 1. */
    int offsetOfBeat (double beatsStart, double beatsEnd, double samplesPerBeat, int numSamples) noexcept
    {
        const auto offset = nearestEven (samplesPerBeat * (std::floor (beatsEnd) - beatsStart));
        return static_cast<int> (juce::jmin (offset, static_cast<juce::int64> (numSamples - 1)));
    }
}

GridCrossing findHostCrossing (const HostBlock& b, bool firstBlock) noexcept
{
    const double n = b.numSamples;
    const double beatsPerSample = b.bpm * b.denominator / (b.sampleRate * 240.0);
    const double samplesPerBeat = b.sampleRate * 240.0 / (b.bpm * b.denominator);

    // Crossings are judged on the block's range in whole samples, whose start is exactly the
    // previous block's end: a beat can neither fall between two blocks nor into both, whatever
    // rounding the host's quarter-note position carries.
    const auto beatsAt = [&] (juce::int64 sample) { return static_cast<double> (sample) * b.bpm * b.denominator / (b.sampleRate * 240.0); };
    const double start = beatsAt (b.samplePosition);
    const double end = beatsAt (b.samplePosition + b.numSamples);
    const bool beatCross = std::ceil (start) < end;
    const int offset = beatCross ? offsetOfBeat (start, end, samplesPerBeat, b.numSamples) : 0;

    const double now = b.ppq * b.denominator / 4.0;

    const double beatRound = static_cast<double> (nearestEven (now));
    const bool onBeat = beatRound <= now && now - beatRound < juce::jmax (beatsPerSample * n, 0.01);

    const double nowBars = now / b.numerator;
    const double endBars = end / b.numerator;
    const bool barCross = std::ceil (start / b.numerator) < endBars;
    const double barRound = static_cast<double> (nearestEven (nowBars));
    const bool onBar = barRound <= nowBars
                       && nowBars - barRound < juce::jmax (0.01 / b.numerator, beatsPerSample * n / b.numerator);

    if (onBeat && firstBlock)
        return { true, onBar || barCross, 0, end };

    return { beatCross, barCross, offset, end };
}

GridCrossing findOwnCrossing (juce::int64 samplesFromStart, int numSamples, double sampleRate, double bpm,
                              int numerator, int denominator) noexcept
{
    const double k = denominator * bpm;
    const double beatsStart = static_cast<double> (samplesFromStart) * k / (sampleRate * 240.0);
    const double beatsEnd = static_cast<double> (samplesFromStart + numSamples) * k / (sampleRate * 240.0);

    const bool bar = std::ceil (beatsStart / numerator) < beatsEnd / numerator;
    const bool beat = std::ceil (beatsStart) < beatsEnd;
    const int offset = beat ? offsetOfBeat (beatsStart, beatsEnd, sampleRate * 240.0 / k, numSamples) : 0;

    return { beat, bar, offset, beatsEnd };
}

double advancePpq (double ppq, int numSamples, double bpm, double sampleRate) noexcept
{
    return ppq + numSamples * bpm / (60.0 * sampleRate);
}

bool isRelocation (double ppq, double expectedPpq, double bpm) noexcept
{
    return std::abs (ppq - expectedPpq) > 0.15 * bpm / 60.0;
}

} // namespace tessaroon
