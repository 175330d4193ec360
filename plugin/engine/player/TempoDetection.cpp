/*
 * Works out a loaded loop's tempo and whole bar count from its length in samples and its name,
 * trying three sources in turn: tempo-like numbers in the file or folder name, a bar count in
 * parentheses, then the whole-bar tempo nearest the current tempo. The helpers convert between
 * bars and tempo with the same signature and rate, so a tempo from one source can be checked
 * against the length.
 */
#include "engine/player/TempoDetection.h"

#include "engine/dsp/Rounding.h"
#include "engine/timing/TempoGrid.h"

#include <cmath>

namespace tessaroon
{
namespace
{
    constexpr double lowestTempo = 20.0;
    constexpr double highestTempo = 300.0;
    /** How far a bar count may lie from a whole number for a tempo to fit. */
    constexpr double wholeBarTolerance = 0.01;

    /** Bars of numSamples at bpm. */
    double barsAt (double bpm, juce::int64 numSamples, int num, int den, double sampleRate)
    {
        return TempoGrid { num, den, bpm, sampleRate }.barsInSamples (static_cast<double> (numSamples));
    }

    /** The tempo at which numSamples hold `bars` bars. */
    double tempoFor (double bars, juce::int64 numSamples, int num, int den, double sampleRate)
    {
        // A bar of num/den lasts num · 240 / (den · bpm) seconds. For example, in 4/4 at 48000 Hz,
        // 96000 samples holding 1 bar give 4 · 48000 · 240 / (96000 · 4) = 120 bpm.
        return num * sampleRate * 240.0 * bars / (static_cast<double> (numSamples) * den);
    }

    std::optional<TempoAndBars> fromNameCandidates (const juce::File& source, juce::int64 n, int num, int den, double rate)
    {
        auto candidates = tempoCandidatesIn (source.getFileNameWithoutExtension());

        if (candidates.isEmpty())
            candidates = tempoCandidatesIn (source.getParentDirectory().getFileName());

        // Walks from the last candidate back, so the last fitting number in the name wins.
        for (int i = candidates.size(); --i >= 0;)
        {
            const auto bars = barsAt (candidates[i], n, num, den, rate);
            const auto whole = dsp::nearest (bars);

            // In 4/4 at 48000 Hz, 192000 samples give exactly 2.0 bars at 120 and fit. At 125 they
            // give about 2.083 bars and are rejected.
            if (whole >= 1 && std::abs (bars - static_cast<double> (whole)) < wholeBarTolerance)
                return TempoAndBars { candidates[i], static_cast<int> (whole) };
        }

        return {};
    }

    std::optional<TempoAndBars> fromBarTag (const juce::File& source, juce::int64 n, int num, int den, double rate)
    {
        const int tagBars = barTagIn (source.getFileName());

        // barTagIn gives -1 when there is no tag, so only a positive count goes on.
        if (tagBars <= 0)
            return {};

        const auto tempo = tempoFor (tagBars, n, num, den, rate);

        // This is the same half-open range that tempoCandidatesIn accepts.
        if (tempo >= lowestTempo && tempo < highestTempo)
            return TempoAndBars { tempo, tagBars };

        return {};
    }

    std::optional<TempoAndBars> closestWholeBarTempo (juce::int64 n, int num, int den, double rate, double currentBpm)
    {
        const double target = currentBpm > lowestTempo && currentBpm < highestTempo ? currentBpm : 60.0;
        // The tempo of k bars is k · perBar, so every whole-bar tempo is a multiple of this one.
        const double perBar = tempoFor (1.0, n, num, den, rate);
        const auto inRange = [] (double tempo) { return tempo > lowestTempo && tempo < highestTempo; };

        // The tempos k · perBar grow with k, so the closest lie on either side of target / perBar;
        // of two equally close the smaller comes first and stays, and a tempo must be closer to
        // the target than nothing (0) at all.
        const double lowest = std::floor (lowestTempo / perBar) + 1.0;
        // These are the smallest and largest k whose tempo lies strictly inside (20, 300). With
        // perBar 30 that is k from 1 to 9, because 10 · 30 = 300 is excluded. When no k fits, jmax
        // keeps the clamp valid and inRange rejects both tries.
        const double highest = std::ceil (highestTempo / perBar) - 1.0;
        // With target 100 and perBar 30, this gives k = 3, and the loop tries 90 and 120. 90 is
        // closer and is kept.
        const double below = juce::jlimit (lowest, juce::jmax (lowest, highest), std::floor (target / perBar));
        double choice = 0.0;

        for (const double k : { below, below + 1.0 })
        {
            const auto tempo = tempoFor (k, n, num, den, rate);

            if (k >= 1.0 && inRange (tempo) && std::abs (tempo - target) < std::abs (choice - target))
                choice = tempo;
        }

        if (choice == 0.0)
            return {};

        // Bars are rounded from the chosen tempo, which gives back the whole k that produced it.
        return TempoAndBars { choice, static_cast<int> (dsp::nearest (barsAt (choice, n, num, den, rate))) };
    }
}

// Any character that is neither a digit nor "." ends a run. An empty run adds nothing, and
// getDoubleValue reads only the leading number, so "1.2.3" counts as 1.2.
juce::Array<double> tempoCandidatesIn (const juce::String& name)
{
    juce::Array<double> candidates;
    juce::String run;

    const auto endRun = [&]
    {
        const auto value = run.getDoubleValue();

        if (run.isNotEmpty() && value >= lowestTempo && value < highestTempo)
            candidates.add (value);

        run.clear();
    };

    for (const auto c : name)
    {
        if (juce::CharacterFunctions::isDigit (c) || c == '.')
            run += c;
        else
            endRun();
    }

    endRun();
    return candidates;
}

int barTagIn (const juce::String& fileName)
{
    const auto tag = fileName.fromLastOccurrenceOf ("(", false, false).upToFirstOccurrenceOf (")", false, false);

    // Both lookups return the whole name when their text is missing, so an unchanged name means it
    // holds neither "(" nor ")".
    if (tag == fileName)
        return -1;

    // getIntValue reads the leading integer: "(8 bars)" gives 8, while text without a leading
    // number gives 0 and so -1.
    const int bars = tag.getIntValue();
    return bars > 0 ? bars : -1;
}

std::optional<TempoAndBars> detectTempoAndBars (const juce::File& source, juce::int64 numSamples, int num, int den,
                                                double sampleRate, double currentBpm)
{
    // The tempo list would never end without a positive length, signature and rate.
    if (numSamples <= 0 || num <= 0 || den <= 0 || ! (sampleRate > 0.0))
        return {};

    // The name is tried before the tag, and the nearest whole-bar tempo is the fallback when
    // neither fits.
    if (auto named = fromNameCandidates (source, numSamples, num, den, sampleRate))
        return named;

    if (auto tagged = fromBarTag (source, numSamples, num, den, sampleRate))
        return tagged;

    return closestWholeBarTempo (numSamples, num, den, sampleRate, currentBpm);
}

} // namespace tessaroon
