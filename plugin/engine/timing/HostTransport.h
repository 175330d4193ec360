#pragma once

#include "engine/timing/TempoGrid.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tessaroon
{

/** What the block processing needs from the host's transport for one block. */
struct TransportState
{
    bool valid = false;   ///< a position is known, with a tempo and a time signature above 0
    double ppq = 0.0;     ///< position at the block's start in quarter notes
    double bpm = 0.0;
    int numerator = 0;
    int denominator = 0;
    bool playing = false;
    bool looping = false;
    double loopStart = 0.0; ///< in quarter notes
    double loopEnd = 0.0;

    /** The host's tempo and time signature at sampleRate. */
    TempoGrid grid (double sampleRate) const noexcept { return { numerator, denominator, bpm, sampleRate }; }
};

/**
    Turns what a play head reports into one TransportState per block.

    Hosts differ in what they send: VST3 hosts give a full position every block; JUCE's LV2
    wrapper gives a position only in blocks where the host sent one (typically when the transport
    changes), and often without a quarter-note position. So the state is kept between reports and
    advanced by each block while playing, a missing tempo or time signature keeps the last known
    one, and a missing ppq is derived from the sample position and the tempo.

    Audio thread only (reset also from prepareToPlay, while no block runs).
*/
class HostTransport
{
public:
    /** The state for a block of numSamples at sampleRate, from what the play head reports now
        (nothing: no report this block). */
    const TransportState& update (const juce::Optional<juce::AudioPlayHead::PositionInfo>& report, int numSamples,
                                  double sampleRate);

    /** Forgets everything: the next state is invalid until a report arrives. */
    void reset() noexcept;

    const TransportState& current() const noexcept { return state; }

private:
    void take (const juce::AudioPlayHead::PositionInfo& info, double sampleRate);
    void advance (double sampleRate) noexcept;

    TransportState state;
    bool everReported = false;
    double lastBlockSamples = 0.0;
};

/** The state as seen numSamples later, for a piece of a block that is processed in parts. */
TransportState advancedBy (const TransportState& state, int numSamples, double sampleRate) noexcept;

} // namespace tessaroon
