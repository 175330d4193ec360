#include "standalone/host/AudioPlayHeadStandalone.h"

#include "engine/processor/MyPluginProcessor.h"

namespace tessaroon::standalone
{

juce::Optional<juce::AudioPlayHead::PositionInfo> AudioPlayHeadStandalone::getPosition() const
{
    return snapshot;
}

void AudioPlayHeadStandalone::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
}

void AudioPlayHeadStandalone::beginBlock() noexcept
{
    // Play is read before the restart: a load asks for the restart first, so a block that sees
    // its play also sees its restart and never plays on from the old position.
    playing = wantsToPlay;

    if (restartRequested.exchange (false))
    {
        timeInSamples = 0;
        ppq = 0.0;
    }

    blockBpm = plugin.currentBpm;

    snapshot = {};
    snapshot.setBpm (blockBpm);
    snapshot.setTimeSignature (TimeSignature { plugin.currentTimeSigNum, plugin.currentTimeSigDen });
    snapshot.setTimeInSamples (timeInSamples);
    snapshot.setTimeInSeconds (sampleRate > 0.0 ? static_cast<double> (timeInSamples) / sampleRate : 0.0);
    snapshot.setPpqPosition (ppq);
    snapshot.setIsPlaying (playing);
    snapshot.setIsRecording (false);
    snapshot.setIsLooping (false);
}

void AudioPlayHeadStandalone::endBlock (int numSamples) noexcept
{
    if (! playing || numSamples <= 0)
        return;

    timeInSamples += numSamples;

    if (sampleRate > 0.0)
        ppq += static_cast<double> (numSamples) * blockBpm / (60.0 * sampleRate);
}

} // namespace tessaroon::standalone
