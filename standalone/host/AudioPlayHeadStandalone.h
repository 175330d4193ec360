#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tessaroon
{
class MyPluginProcessor;
}

namespace tessaroon::standalone
{

/**
    The program's own transport, given to the graph, which hands it to the plug-in.

    It reports the plug-in's working tempo and time signature and a position that runs while
    playing. The Host snapshots everything at the start of each block (beginBlock), so every
    question the plug-in asks within the block gets the block's start; after the block
    (endBlock) the position moves on by the block's actual length, and the ppq position by the
    same length at the tempo reported for the block. The ppq therefore never jumps when the
    plug-in takes over a new tempo at a take boundary: the run continues where it was.

    Threads: beginBlock, getPosition and endBlock run on the audio thread; prepare on the message
    thread while no block runs. Any thread asks for play, stop or a restart at 0 through atomics
    that the next block's start applies.
*/
class AudioPlayHeadStandalone : public juce::AudioPlayHead
{
public:
    explicit AudioPlayHeadStandalone (const MyPluginProcessor& plugin) noexcept : plugin (plugin) {}

    /** The block's start as snapshot by beginBlock. [audio] */
    juce::Optional<PositionInfo> getPosition() const override;

    /** Takes the sample rate the position's seconds and ppq are counted at. [message, no block running] */
    void prepare (double newSampleRate) noexcept;

    /** Applies the requests and snapshots the plug-in's tempo and time signature. [audio] */
    void beginBlock() noexcept;
    /** While playing, moves the position on by numSamples. [audio] */
    void endBlock (int numSamples) noexcept;

    /** Asks for the transport to run or stand still from the next block on. [any] */
    void requestPlaying (bool shouldPlay) noexcept { wantsToPlay = shouldPlay; }
    /** Asks for the position to go back to 0 at the next block's start. [any] */
    void requestRestart() noexcept { restartRequested = true; }
    /** Whether the transport runs, or will from the next block on. [any] */
    bool isPlaying() const noexcept { return wantsToPlay; }

private:
    const MyPluginProcessor& plugin;
    /** Written by any thread, read by the audio thread at a block's start. */
    std::atomic<bool> wantsToPlay { false };
    /** Set by any thread, cleared by the audio thread at a block's start. */
    std::atomic<bool> restartRequested { false };

    // The audio thread's own.
    double sampleRate = 44100.0;
    juce::int64 timeInSamples = 0;
    double ppq = 0.0;
    bool playing = false;
    double blockBpm = 120.0;
    PositionInfo snapshot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPlayHeadStandalone)
};

} // namespace tessaroon::standalone
