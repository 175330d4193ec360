#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The loop player's call points in the block processing. A stand-in until the loop player is
    built: no slot holds a player, so nothing is rendered and no loop boundary changes anything.

    Threads: everything on the audio thread, except prepare and release (while no block runs).
*/
class LoopPlayback
{
public:
    LoopPlayback() = default;

    /** The block size and rate of the players. */
    void prepare (int /*blockSize*/, double /*sampleRate*/) {}
    /** Re-opens a slot whose audio a job rewrote. [audio] */
    void reload (int /*slot*/) {}
    /** Whether the current slot holds a player. [audio, message] */
    bool hasPlayer() const noexcept { return false; }
    /** The current player's total length in samples. [audio] */
    juce::int64 lengthInSamples() const noexcept { return 0; }
    /** Whether the current player has reached its loop end. [audio] */
    bool reachedLoopEnd() const noexcept { return false; }
    /** Both players fade in again (a start or a relocation). [audio] */
    void restartFadeIn() noexcept {}
    /** A loop boundary; true when a pending player switch or clear was carried out. [audio] */
    bool startLoopCycle (bool /*firstStart*/) { return false; }
    /** The run stopped: a clear or player switch that waited for a loop boundary is carried
        out now. [audio] */
    void stopped (int /*loopBars*/) {}
    /** Renders the loop into [start, start + numSamples) of destination. [audio] */
    void render (juce::AudioBuffer<float>& /*destination*/, int /*start*/, int /*numSamples*/) {}
    /** Deletes the players (processor teardown). */
    void release() {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopPlayback)
};
