/*
 * Turns the host's per-block playhead reports into one TransportState whose sample position and
 * beat count stay continuous while the host plays on. update is called once per block: a report is
 * taken in full, and a missing one only moves the last state on by the previous block's length.
 * While playing continues and the host's position lands near where the state was followed to, the
 * sample position is carried on rather than recomputed, and a time-signature or tempo change
 * re-derives the bar offset and the beat origin from the old state. tempoTakenOverAt records where
 * the engine switched tempo, for the next report only.
 */
#include "engine/timing/HostTransport.h"

#include "engine/timing/BeatGrid.h"

#include <cmath>

namespace tessaroon
{

namespace
{
    /** x modulo m, in [0, m). */
    double positiveRemainder (double x, double m) noexcept
    {
        // fmod keeps the sign of x: fmod(-1, 4) is -1, mapped to 3.
        const double r = std::fmod (x, m);
        return r < 0.0 ? r + m : r;
    }
}

const TransportState& HostTransport::update (const juce::Optional<juce::AudioPlayHead::PositionInfo>& report,
                                             int numSamples, double sampleRate)
{
    // Before any report has arrived, a block without one changes nothing and the state stays
    // invalid.
    if (report.hasValue())
        take (*report, sampleRate);
    else if (everReported)
        advance (sampleRate);

    state.valid = everReported;
    state.hasGrid = state.bpm > 0.0 && state.numerator > 0 && state.denominator > 0;
    // The next update moves on by this block's length, because the state now describes this
    // block's start.
    lastBlockSamples = numSamples;
    return state;
}

void HostTransport::reset() noexcept
{
    // With everReported cleared, the next report is treated as a first one and placed directly on
    // the host's grid.
    state = {};
    everReported = false;
    lastBlockSamples = 0;
    lastHostPpq.reset();
    takenOver.reset();
}

void HostTransport::take (const juce::AudioPlayHead::PositionInfo& info, double sampleRate)
{
    // Copied before the tempo and signature are overwritten, so the following steps can compare
    // old with new.
    const auto previous = state;
    const bool hadState = everReported;
    everReported = true;

    takeTempoAndSignature (info);
    state.playing = info.getIsPlaying();
    state.looping = info.getIsLooping();

    if (const auto loop = info.getLoopPoints(); loop.hasValue())
    {
        state.loopStart = toQuarterNotes (loop->ppqStart);
        state.loopEnd = toQuarterNotes (loop->ppqEnd);
    }

    if (const auto hostPpq = reportedPpq (info, sampleRate))
    {
        // On a first report the previous state is a default one, not playing, so placeAt places on
        // the host grid.
        placeAt (*hostPpq, hadState ? previous : TransportState {}, sampleRate);
        lastHostPpq = hostPpq;
    }
    else if (hadState && previous.playing && previous.bpm > 0.0 && sampleRate > 0.0)
    {
        // A report without a position while the last block played: it is followed on at the
        // previous tempo.
        followOn (advancePpq (previous.ppq, lastBlockSamples, previous.bpm, sampleRate), previous, sampleRate);
    }

    // Applied after placement, so a bar start reported by the host overrides the bar offset
    // followOn derived.
    if (const auto barStart = info.getPpqPositionOfLastBarStart(); barStart.hasValue())
        followBarStart (toQuarterNotes (*barStart), hadState ? previous : TransportState {});

    // A take-over only applies to the report right after it.
    takenOver.reset();
}

void HostTransport::takeTempoAndSignature (const juce::AudioPlayHead::PositionInfo& info)
{
    // The signature first: an LV2 tempo counts beats of this report's beat unit.
    if (const auto signature = info.getTimeSignature();
        signature.hasValue() && signature->numerator > 0 && signature->denominator > 0)
    {
        state.numerator = signature->numerator;
        state.denominator = signature->denominator;
    }

    if (const auto bpm = info.getBpm(); bpm.hasValue() && *bpm > 0.0)
        state.bpm = toQuarterNotes (*bpm);
}

std::optional<double> HostTransport::reportedPpq (const juce::AudioPlayHead::PositionInfo& info, double sampleRate) const
{
    if (const auto ppq = info.getPpqPosition(); ppq.hasValue())
        return toQuarterNotes (*ppq);

    // 48000 samples at 120 bpm and 48 kHz give 48000 · 120 / (60 · 48000) = 2 quarter notes.
    if (const auto samples = info.getTimeInSamples(); samples.hasValue() && state.bpm > 0.0 && sampleRate > 0.0)
        return static_cast<double> (*samples) * state.bpm / (60.0 * sampleRate);

    return {};
}

void HostTransport::placeAt (double hostPpq, const TransportState& previous, double sampleRate)
{
    if (playsOn (previous, sampleRate))
    {
        // A host that reports the same place again has not moved: neither has the followed position.
        if (state.bpm == previous.bpm && lastHostPpq == hostPpq)
        {
            state.ppq = previous.ppq;
            state.samplePosition = previous.samplePosition;
            return;
        }

        // The host moved on over the last block at the tempo it had then.
        const double followedPpq = advancePpq (previous.ppq, lastBlockSamples, previous.bpm, sampleRate);

        // followTolerance is in seconds: bpm / 60 turns it into quarter notes, so at 120 bpm it
        // allows twice its value.
        if (std::abs (hostPpq - followedPpq) <= followTolerance * previous.bpm / 60.0)
        {
            followOn (followedPpq, previous, sampleRate);
            return;
        }
    }

    // Stopped, starting, changed or jumped: the host's position is taken as it is, with beats
    // counted from sample 0.
    placeOnHostGrid (hostPpq, sampleRate);
}

bool HostTransport::playsOn (const TransportState& previous, double sampleRate) const noexcept
{
    return previous.playing && state.playing && previous.numerator > 0 && previous.denominator > 0
           && previous.bpm > 0.0 && state.bpm > 0.0 && sampleRate > 0.0;
}

void HostTransport::followOn (double ppq, const TransportState& previous, double sampleRate) noexcept
{
    state.ppq = ppq;
    // Carried on rather than derived from ppq, so the host's rounding never shifts a beat by a
    // sample.
    state.samplePosition = previous.samplePosition + lastBlockSamples;

    if (state.bpm <= 0.0 || previous.bpm <= 0.0 || previous.numerator <= 0 || previous.denominator <= 0)
        return;

    const bool newBeatUnit = state.denominator != previous.denominator;
    const double unitRatio = static_cast<double> (state.denominator) / previous.denominator;

    // A host changes its time signature on a bar line and counts the new bars from there: the
    // last bar line of the old one. A bar start the host reports follows and takes precedence.
    if (newBeatUnit || state.numerator != previous.numerator)
    {
        const double beats = previous.beatsAt (state.samplePosition, sampleRate) - previous.barOffset;
        const double bars = std::floor (beats / previous.numerator + barLineTolerance);
        // From 4/4 at 9.5 beats, bars = 2 and the bar line is at 8; into 3/4 the offset is 8 mod 3
        // = 2, into 6/8 it is 16 mod 6 = 4.
        state.barOffset = positiveRemainder ((previous.barOffset + bars * previous.numerator) * unitRatio, state.numerator);
    }

    // Same tempo and beat unit: the origin stays and the count goes on unchanged.
    if (state.bpm == previous.bpm && ! newBeatUnit)
        return;

    // The beats go on where the old tempo left them: from the beat where the engine took the new
    // tempo over, or else from this block's start, counted in the new beat unit.
    if (takenOver.has_value() && takenOver->bpm == state.bpm && ! newBeatUnit)
    {
        const double barOffset = previous.barOffset;
        state.originSample = takenOver->sample;
        // The beat at the take-over sample is rounded to a whole count from the bar line, so the
        // beats go on from that beat.
        state.originBeats = barOffset + static_cast<double> (nearestEven (previous.beatsAt (takenOver->sample, sampleRate) - barOffset));
    }
    else
    {
        state.originSample = state.samplePosition;
        // 10 quarter-note beats at this block, switched to eighths: the origin becomes 20.
        state.originBeats = previous.beatsAt (state.samplePosition, sampleRate) * unitRatio;
    }
}

void HostTransport::followBarStart (double barStartPpq, const TransportState& previous) noexcept
{
    if (state.numerator <= 0 || state.denominator <= 0 || state.bpm <= 0.0)
        return;

    const double barBeats = state.numerator;
    // In 4/4, a bar start reported at 13 quarter notes gives an offset of 13 mod 4 = 1.
    const double offset = positiveRemainder (barStartPpq * state.denominator / 4.0, barBeats);

    // Within the host's rounding of the followed bar start, the bar lines stay on their samples.
    const bool sameSignature = previous.numerator == state.numerator && previous.denominator == state.denominator;
    double drift = std::fmod (offset - state.barOffset, barBeats);
    // Wrapped to within half a bar: an offset of 3.999 against 0 in 4/4 is a drift of -0.001, not
    // 3.999.
    drift -= barBeats * std::round (drift / barBeats);
    const double tolerance = followTolerance * state.bpm / 60.0 * state.denominator / 4.0;

    if (! sameSignature || std::abs (drift) > tolerance)
        state.barOffset = offset;
}

void HostTransport::placeOnHostGrid (double hostPpq, double sampleRate) noexcept
{
    state.ppq = hostPpq;
    state.samplePosition = samplePositionOf (hostPpq, sampleRate);
    state.originSample = 0;
    state.originBeats = 0.0;
}

// followOn uses it only while the new tempo equals bpm; take clears it.
void HostTransport::tempoTakenOverAt (juce::int64 sample, double bpm) noexcept
{
    takenOver = TempoTakeOver { sample, bpm };
}

juce::int64 HostTransport::samplePositionOf (double ppq, double sampleRate) const noexcept
{
    return state.bpm > 0.0 && sampleRate > 0.0 ? hostSamplePosition (ppq, state.bpm, sampleRate) : 0;
}

void HostTransport::advance (double sampleRate) noexcept
{
    // A stopped transport keeps its position.
    if (state.playing && state.bpm > 0.0 && sampleRate > 0.0)
    {
        state.ppq = advancePpq (state.ppq, lastBlockSamples, state.bpm, sampleRate);
        state.samplePosition += lastBlockSamples;
    }
}

double HostTransport::toQuarterNotes (double value) const noexcept
{
    // With the signature as beat unit and an eighth-note denominator, 6 reported beats become 3
    // quarter notes.
    if (beatUnit == HostBeatUnit::signature && state.denominator > 0)
        return value * 4.0 / state.denominator;

    return value;
}

double TransportState::beatsAt (juce::int64 sample, double sampleRate) const noexcept
{
    return beatsFromOrigin (grid (sampleRate), originSample, originBeats, sample);
}

TransportState advancedBy (const TransportState& state, int numSamples, double sampleRate) noexcept
{
    // Works on a copy, leaving state as it was; a stopped state comes back unmoved.
    auto later = state;

    if (state.playing && state.bpm > 0.0 && sampleRate > 0.0)
    {
        later.ppq = advancePpq (state.ppq, numSamples, state.bpm, sampleRate);
        later.samplePosition += numSamples;
    }

    return later;
}

} // namespace tessaroon
