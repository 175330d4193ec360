#pragma once

#include "engine/timing/TempoGrid.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tessaroon
{

/** What the block processing needs from the host's transport for one block. */
struct TransportState
{
    bool valid = false;   ///< the play head has answered: the host is there, with or without a tempo
    bool hasGrid = false; ///< a tempo and a time signature above 0 are known
    double ppq = 0.0;     ///< position at the block's start in quarter notes
    /** The block's first sample on the host's grid: nearest (ppq · rate · 60 / bpm) where the
        position was last taken from the host, counted on by whole blocks since, also across a
        change of tempo while the host plays on. */
    juce::int64 samplePosition = 0;
    /** Where the beats are counted from: at sample originSample the grid stands at originBeats
        (beats of the denominator), and the tempo has not changed since. Both 0 unless the tempo
        changed while the host played on. */
    juce::int64 originSample = 0;
    double originBeats = 0.0;
    /** Where the bars begin on that count of beats: the bar lines fall where the beats minus
        barOffset are a multiple of the numerator (and the beat lines where they are whole).
        From the host's last bar start where it reports one, so that bars follow the host across
        a change of time signature; else 0, bars counted from ppq 0, until the time signature
        changes while the host plays on. In [0, numerator). */
    double barOffset = 0.0;
    double bpm = 0.0;     ///< quarter notes per minute
    int numerator = 0;
    int denominator = 0;
    bool playing = false;
    bool looping = false;
    double loopStart = 0.0; ///< in quarter notes
    double loopEnd = 0.0;

    /** The host's tempo and time signature at sampleRate. */
    TempoGrid grid (double sampleRate) const noexcept { return { numerator, denominator, bpm, sampleRate }; }
    /** Beats of the denominator from the grid's start to sample (on this state's grid). */
    double beatsAt (juce::int64 sample, double sampleRate) const noexcept;
};

/** How a host counts its tempo and position. */
enum class HostBeatUnit
{
    quarterNote, ///< quarter notes (VST3, JUCE's other wrappers)
    signature    ///< notes of the time signature's denominator (LV2 and JACK: time:beatUnit)
};

/**
    Turns what a play head reports into one TransportState per block.

    Hosts differ in what they send: VST3 hosts give a full position every block, some rounded
    (to 1/1920 of a quarter note, say); JUCE's LV2 wrapper gives a position only in blocks where
    the host sent one, often without a quarter-note position and, without a timebase master,
    without a tempo; LV2 counts tempo and position in beats of the time signature. So:
    - positions and tempos are converted to quarter notes;
    - the state is kept between reports and advanced by each block while playing, a missing tempo
      or time signature keeps the last known one, a missing ppq comes from the sample position;
    - while the host plays on at a steady tempo, the position follows the samples (the last
      block's position plus its length) and the host's position only counts when it differs by
      more than its rounding: a relocation, a nudge, or a host that stands still. Bars then fall
      on the same samples whatever rounding the host's position carries;
    - a new tempo or time signature while the host plays on where it was expected is no
      relocation: the position still follows the samples and the beats count on at the new tempo
      from the grid's origin, the block's start, or the take boundary where the engine took that
      tempo over (tempoTakenOverAt). A play head that reports the engine's own tempo (Tessaroon's
      program) changes it only at the next block, having moved its position on at the old tempo;
    - bars begin where the host says its last bar began (VST3 hosts say so; JUCE's LV2 wrapper
      passes nothing of it on), as a host counts the bars of a new time signature from the bar line
      where it changed. A bar start that differs from the followed one by no more than the host's
      rounding changes nothing. Without one, bars are counted from ppq 0, and a new time signature
      while the host plays on begins its bars at the old one's last bar line, where a host changes
      it, as long as the change is reported within the new signature's first bar.

    Audio thread only (reset also from prepareToPlay, while no block runs).
*/
class HostTransport
{
public:
    explicit HostTransport (HostBeatUnit unit = HostBeatUnit::quarterNote) noexcept : beatUnit (unit) {}

    /** The state for a block of numSamples at sampleRate, from what the play head reports now
        (nothing: no report this block). */
    const TransportState& update (const juce::Optional<juce::AudioPlayHead::PositionInfo>& report, int numSamples,
                                  double sampleRate);

    /** Forgets everything: the next state is invalid until a report arrives. */
    void reset() noexcept;

    /** The engine took bpm over as its tempo at sample, a beat of the current grid: when the next
        report brings that tempo while the host plays on, the new tempo's beats count from that
        beat rather than from the next block's start. */
    void tempoTakenOverAt (juce::int64 sample, double bpm) noexcept;

    const TransportState& current() const noexcept { return state; }

    /** How far (in seconds of music) a reported position may lie from the followed one and still
        count as the same place: well above any host's rounding, well below a musical nudge. */
    static constexpr double followTolerance = 0.002;

private:
    void take (const juce::AudioPlayHead::PositionInfo& info, double sampleRate);
    void takeTempoAndSignature (const juce::AudioPlayHead::PositionInfo& info);
    /** The report's position in quarter notes, when it gives one. */
    std::optional<double> reportedPpq (const juce::AudioPlayHead::PositionInfo& info, double sampleRate) const;
    void placeAt (double hostPpq, const TransportState& previous, double sampleRate);
    /** Whether the host played on from previous to now. */
    bool playsOn (const TransportState& previous, double sampleRate) const noexcept;
    /** Goes on from previous by the last block's samples at ppq; at a new tempo or beat unit the
        beats count on from the new origin. */
    void followOn (double ppq, const TransportState& previous, double sampleRate) noexcept;
    /** Takes the host's last bar start (in quarter notes) over as where the bars begin. */
    void followBarStart (double barStartPpq, const TransportState& previous) noexcept;
    /** Takes the host's position as it stands: the sample position and beats come from it. */
    void placeOnHostGrid (double hostPpq, double sampleRate) noexcept;
    void advance (double sampleRate) noexcept;
    juce::int64 samplePositionOf (double ppq, double sampleRate) const noexcept;
    double toQuarterNotes (double value) const noexcept;

    const HostBeatUnit beatUnit;
    TransportState state;
    bool everReported = false;
    int lastBlockSamples = 0;
    /** The host's own position at its last report, to see a host that stands still. */
    std::optional<double> lastHostPpq;

    struct TempoTakeOver
    {
        juce::int64 sample;
        double bpm;
    };

    /** The engine's tempo change since the last report, if any. */
    std::optional<TempoTakeOver> takenOver;
};

/** The state as seen numSamples later, for a piece of a block that is processed in parts. */
TransportState advancedBy (const TransportState& state, int numSamples, double sampleRate) noexcept;

} // namespace tessaroon
