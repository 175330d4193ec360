#pragma once

#include "engine/timing/TempoGrid.h"

#include <juce_core/juce_core.h>

namespace tessaroon
{

/** Beats this close below a bar line stand on it: what is left of the arithmetic's error. */
inline constexpr double barLineTolerance = 1.0e-9;

/** x rounded to the nearest integer, halves to even. */
juce::int64 nearestEven (double x) noexcept;

/** The beat and bar boundaries found in one block. A beat is one note of the time signature's
    denominator; offset is the sample of the boundary within the block (0 .. n - 1). */
struct GridCrossing
{
    bool beat = false;
    bool bar = false;
    int offset = 0;
    /** Beats (of the denominator) from a bar line of the grid to the block's start and end. */
    double beatsStart = 0.0;
    double beatsEnd = 0.0;
};

/** A block seen against the host's grid. */
struct HostBlock
{
    double ppq = 0.0;         ///< host position at the block's start, in quarter notes
    TempoGrid grid;           ///< the host's tempo and time signature, all valid
    juce::int64 samplePosition = 0; ///< nearest (ppq · sampleRate · 60 / bpm), or followed on
    int numSamples = 0;
    juce::int64 originSample = 0;   ///< where the beats are counted from (see beatsFromOrigin)
    double originBeats = 0.0;
    double barOffset = 0.0;         ///< where the bars begin on that count (TransportState::barOffset)
};

/** Beats of the grid's denominator at sample, the grid standing at originBeats at originSample. */
double beatsFromOrigin (const TempoGrid& grid, juce::int64 originSample, double originBeats, juce::int64 sample) noexcept;

/** The host block's position in samples: nearest (ppq · sampleRate · 60 / bpm). */
juce::int64 hostSamplePosition (double ppq, double bpm, double sampleRate) noexcept;

/**
    Beat and bar boundaries inside a host block. A first block (the first after a start or a
    relocation) that begins on a beat counts that beat, at offset 0. Pure; any thread.
*/
GridCrossing findHostCrossing (const HostBlock& block, bool firstBlock) noexcept;

/**
    Beat and bar boundaries inside a block of the engine's own grid (manual mode), whose origin is
    samplesFromStart samples before the block. Pure; any thread.
*/
GridCrossing findOwnCrossing (juce::int64 samplesFromStart, int numSamples, const TempoGrid& grid) noexcept;

/** The host position one block of n samples later, in quarter notes. */
double advancePpq (double ppq, int numSamples, double bpm, double sampleRate) noexcept;

/** Whether the host's position moved by more than 0.15 s of music from where it was expected. */
bool isRelocation (double ppq, double expectedPpq, double bpm) noexcept;

} // namespace tessaroon
