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

double beatsFromOrigin (const TempoGrid& grid, juce::int64 originSample, double originBeats, juce::int64 sample) noexcept
{
    return originBeats + grid.beatsInSamples (static_cast<double> (sample - originSample));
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
    const auto& grid = b.grid;
    const double beatsInBlock = grid.beatsInSamples (b.numSamples);

    // Crossings are judged on the block's range in whole samples, whose start is exactly the
    // previous block's end: a beat can neither fall between two blocks nor into both, whatever
    // rounding the host's quarter-note position carries.
    // Beats are counted from a bar line of the host's, so that both fall on whole counts.
    const double start = beatsFromOrigin (grid, b.originSample, b.originBeats, b.samplePosition) - b.barOffset;
    const double end = beatsFromOrigin (grid, b.originSample, b.originBeats, b.samplePosition + b.numSamples) - b.barOffset;
    const bool beatCross = std::ceil (start) < end;
    const int offset = beatCross ? offsetOfBeat (start, end, grid.samplesPerBeat(), b.numSamples) : 0;

    const double now = b.ppq * grid.denominator / 4.0 - b.barOffset;

    const double beatRound = static_cast<double> (nearestEven (now));
    const bool onBeat = beatRound <= now && now - beatRound < juce::jmax (beatsInBlock, 0.01);

    const double nowBars = now / grid.numerator;
    const double endBars = end / grid.numerator;
    const bool barCross = std::ceil (start / grid.numerator) < endBars;
    const double barRound = static_cast<double> (nearestEven (nowBars));
    const bool onBar = barRound <= nowBars
                       && nowBars - barRound < juce::jmax (0.01 / grid.numerator, beatsInBlock / grid.numerator);

    if (onBeat && firstBlock)
        return { true, onBar || barCross, 0, start, end };

    return { beatCross, barCross, offset, start, end };
}

GridCrossing findOwnCrossing (juce::int64 samplesFromStart, int numSamples, const TempoGrid& grid) noexcept
{
    const double beatsStart = grid.beatsInSamples (static_cast<double> (samplesFromStart));
    const double beatsEnd = grid.beatsInSamples (static_cast<double> (samplesFromStart + numSamples));

    const bool bar = std::ceil (beatsStart / grid.numerator) < beatsEnd / grid.numerator;
    const bool beat = std::ceil (beatsStart) < beatsEnd;
    const int offset = beat ? offsetOfBeat (beatsStart, beatsEnd, grid.samplesPerBeat(), numSamples) : 0;

    return { beat, bar, offset, beatsStart, beatsEnd };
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
