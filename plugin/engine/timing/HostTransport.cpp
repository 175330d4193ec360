#include "engine/timing/HostTransport.h"

#include "engine/timing/BeatGrid.h"

namespace tessaroon
{

const TransportState& HostTransport::update (const juce::Optional<juce::AudioPlayHead::PositionInfo>& report,
                                             int numSamples, double sampleRate)
{
    if (report.hasValue())
        take (*report, sampleRate);
    else if (everReported)
        advance (sampleRate);

    state.valid = everReported && state.bpm > 0.0 && state.numerator > 0 && state.denominator > 0;
    lastBlockSamples = numSamples;
    return state;
}

void HostTransport::reset() noexcept
{
    state = {};
    everReported = false;
    lastBlockSamples = 0.0;
}

void HostTransport::take (const juce::AudioPlayHead::PositionInfo& info, double sampleRate)
{
    const auto previous = state;
    const bool hadState = everReported;
    everReported = true;

    if (const auto bpm = info.getBpm(); bpm.hasValue() && *bpm > 0.0)
        state.bpm = *bpm;

    if (const auto signature = info.getTimeSignature();
        signature.hasValue() && signature->numerator > 0 && signature->denominator > 0)
    {
        state.numerator = signature->numerator;
        state.denominator = signature->denominator;
    }

    state.playing = info.getIsPlaying();
    state.looping = info.getIsLooping();

    if (const auto loop = info.getLoopPoints(); loop.hasValue())
    {
        state.loopStart = loop->ppqStart;
        state.loopEnd = loop->ppqEnd;
    }

    if (const auto ppq = info.getPpqPosition(); ppq.hasValue())
        state.ppq = *ppq;
    else if (const auto samples = info.getTimeInSamples(); samples.hasValue() && state.bpm > 0.0 && sampleRate > 0.0)
        state.ppq = static_cast<double> (*samples) * state.bpm / (60.0 * sampleRate);
    else if (hadState && previous.playing)
        state.ppq = advancePpq (previous.ppq, static_cast<int> (lastBlockSamples), previous.bpm, sampleRate);
}

void HostTransport::advance (double sampleRate) noexcept
{
    if (state.playing && state.bpm > 0.0 && sampleRate > 0.0)
        state.ppq = advancePpq (state.ppq, static_cast<int> (lastBlockSamples), state.bpm, sampleRate);
}

TransportState advancedBy (const TransportState& state, int numSamples, double sampleRate) noexcept
{
    auto later = state;

    if (state.playing && state.bpm > 0.0 && sampleRate > 0.0)
        later.ppq = advancePpq (state.ppq, numSamples, state.bpm, sampleRate);

    return later;
}

} // namespace tessaroon
