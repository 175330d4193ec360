#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace tessaroon
{

/**
    A single-producer, single-consumer FIFO of audio frames: the audio thread pushes, a writer
    thread pops. Storage is allocated by prepare, never while frames flow.

    A push never waits. When the FIFO lacks room, the frames that do not fit are owed: the next
    pushes enter that many silent frames first, so the stream keeps its length and later frames
    keep their places. Each push that could not enter everything counts as one overrun.
*/
class FrameFifo
{
public:
    FrameFifo() = default;

    /** Allocates room for capacity frames of numChannels. [message, with neither side running] */
    void prepare (int numChannels, int capacity);

    /** Enters the silence still owed, then as many of source's frames [start, start + numFrames)
        as fit; channels beyond source's count are silent. Returns the frames entered. [audio] */
    int push (const juce::AudioBuffer<float>& source, int start, int numFrames) noexcept;

    /** Forgets the silence still owed: the frames it stood for belong to a stream that has ended. [audio] */
    void forgetOwed() noexcept;

    /** Frames ready to pop. [writer; any other thread gets a passing count] */
    int getNumReady() const noexcept;

    /** Moves up to numFrames frames into dest from its sample 0; returns how many. [writer] */
    int pop (juce::AudioBuffer<float>& dest, int numFrames) noexcept;

    /** Pushes that could not enter all their frames, since construction. [any] */
    juce::int64 getOverrunCount() const noexcept { return overruns.load(); }

    /** The number of frames that can be held. [any] */
    int getCapacity() const noexcept { return fifo.getTotalSize() - 1; }

private:
    int enterSilence (int numFrames) noexcept;
    int enterFrames (const juce::AudioBuffer<float>& source, int start, int numFrames) noexcept;

    juce::AbstractFifo fifo { 1 };
    // Plain arrays rather than an AudioBuffer: its "is clear" flag would be shared by both threads.
    std::vector<std::vector<float>> storage;
    juce::int64 owed = 0;                    // audio thread only
    std::atomic<juce::int64> overruns { 0 }; // written by the audio thread, read by any

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrameFifo)
};

} // namespace tessaroon
