#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace tessaroon
{

/**
    A single-producer, single-consumer FIFO of audio frames: the audio thread pushes, a writer
    thread pops. Its storage is its owner's, given to prepare: committed memory (CommittedSamples),
    so that no page is brought into memory while frames flow.

    A push never waits. When the FIFO lacks room, the frames that do not fit are owed: the next
    pushes enter that many silent frames first, so the stream keeps its length and later frames
    keep their places. Each push that could not enter everything counts as one overrun.

    The producer may render its frames straight into the FIFO's storage (push with a render
    function), so that the audio thread copies each frame once. The two counts the threads
    publish sit on cache lines of their own, each beside the fields only its own thread touches:
    a push reads the writer's count only when the room it last saw is not enough.
*/
class FrameFifo
{
public:
    FrameFifo() = default;

    /** Holds capacity frames of numChannels in storage, numChannels runs of capacity floats
        that the caller keeps until the next prepare or the FIFO's end; the FIFO is empty and owes
        nothing. [message, with neither side running] */
    void prepare (int numChannels, int capacity, float* storage);

    /** Enters the silence still owed, then as many of numFrames new frames as fit, which
        render writes in place: render (juce::AudioBuffer<float>& dest, int offset, int count) is
        called once, or twice where the storage wraps, and must fill every channel of dest it
        wants kept with frames [offset, offset + count) of this push (dest refers to the FIFO's
        storage, with getNumChannels() channels). Returns the frames entered, silence included.
        [audio] */
    template <typename Render>
    int push (int numFrames, Render&& render) noexcept
    {
        const int silent = enterOwedSilence();
        int entered = 0;

        if (producer.owed == 0)
        {
            entered = std::min (numFrames, roomForProducer (numFrames));
            forEachRegion (producer.written, entered, producer.regionChannels, render);
            producer.written += entered;
            writtenCount.store (producer.written, std::memory_order_release);
        }

        if (entered < numFrames)
        {
            producer.owed += numFrames - entered;
            producer.dropped += numFrames - entered;
            overruns.store (overruns.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        }

        return silent + entered;
    }

    /** Enters the silence still owed, then as many of source's frames [start, start + numFrames)
        as fit; channels beyond source's count are silent. Returns the frames entered. [audio] */
    int push (const juce::AudioBuffer<float>& source, int start, int numFrames) noexcept;

    /** Forgets the silence still owed: the frames it stood for belong to a stream that has ended. [audio] */
    void forgetOwed() noexcept { producer.owed = 0; }

    /** Frames ready to pop. [writer; any other thread gets a passing count] */
    int getNumReady() const noexcept;

    /** Moves up to numFrames frames into dest from its sample 0; returns how many. [writer] */
    int pop (juce::AudioBuffer<float>& dest, int numFrames) noexcept;

    /** Frames pushed since prepare that did not fit and became silence owed. [audio] */
    juce::int64 getFramesDropped() const noexcept { return producer.dropped; }

    /** Pushes that could not enter all their frames, since construction. [any] */
    juce::int64 getOverrunCount() const noexcept { return overruns.load (std::memory_order_relaxed); }

    /** The number of frames that can be held. [any, not while prepare runs] */
    int getCapacity() const noexcept { return capacity; }

    /** Channels of every frame. [any, not while prepare runs] */
    int getNumChannels() const noexcept { return numChannels; }

private:
    /** Calls fn (dest, offset, count) for the one or two runs of storage that hold numFrames
        frames from stream position `from`; channels is scratch room for the channel pointers. */
    template <typename Fn>
    void forEachRegion (juce::int64 from, int numFrames, std::vector<float*>& channels, Fn& fn) const noexcept
    {
        if (numFrames <= 0)
            return;

        const int first = static_cast<int> (from % capacity);
        const int firstRun = std::min (numFrames, capacity - first);
        const int runs[2][3] { { first, 0, firstRun }, { 0, firstRun, numFrames - firstRun } };

        for (const auto& run : runs)
        {
            if (run[2] <= 0)
                continue;

            for (int c = 0; c < numChannels; ++c)
                channels[(size_t) c] = storage + static_cast<size_t> (c) * static_cast<size_t> (capacity)
                                       + static_cast<size_t> (run[0]);

            juce::AudioBuffer<float> dest (channels.data(), numChannels, run[2]);
            fn (dest, run[1], run[2]);
        }
    }

    /** Free frames as the producer knows them: the writer's count is read again only when the
        room last seen is short of numFrames. [audio] */
    int roomForProducer (int numFrames) noexcept;
    int enterOwedSilence() noexcept;

    // Set by prepare.
    int numChannels = 0;
    int capacity = 0;
    float* storage = nullptr; // numChannels runs of capacity frames, the owner's

    /** The audio thread's own fields, with the count it publishes. */
    struct alignas (64) Producer
    {
        juce::int64 written = 0;  // frames entered since prepare
        juce::int64 readSeen = 0; // the writer's count as last read
        juce::int64 owed = 0;     // silent frames still to enter
        juce::int64 dropped = 0;  // frames that did not fit, since prepare
        std::vector<float*> regionChannels;
    };

    /** The writer thread's own fields. */
    struct alignas (64) Consumer
    {
        juce::int64 read = 0;        // frames taken since prepare
        juce::int64 writtenSeen = 0; // the audio thread's count as last read
        std::vector<float*> regionChannels;
    };

    Producer producer;
    // Written by the audio thread (release), read by the writer (acquire) and by any thread for a count.
    alignas (64) std::atomic<juce::int64> writtenCount { 0 };
    Consumer consumer;
    // Written by the writer (release), read by the audio thread (acquire) and by any thread for a count.
    alignas (64) std::atomic<juce::int64> readCount { 0 };
    // Written by the audio thread, read by any.
    alignas (64) std::atomic<juce::int64> overruns { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrameFifo)
};

} // namespace tessaroon
