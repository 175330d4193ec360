/*
 * Implements the FIFO's non-template side. Each side keeps a private copy of the other's published
 * count and reloads it, with acquire, only when that copy looks short. Each side publishes its own
 * count with release only after its frames are copied, so the other side never sees a count ahead
 * of its data.
 */
#include "engine/recording/FrameFifo.h"

#include <algorithm>

namespace tessaroon
{

void FrameFifo::prepare (int newNumChannels, int newCapacity, float* newStorage)
{
    numChannels = std::max (0, newNumChannels);
    capacity = std::max (0, newCapacity);
    storage = newStorage;
    producer = {};
    // Sized here, before either side runs, so forEachRegion never allocates on the audio thread.
    producer.regionChannels.resize (static_cast<size_t> (numChannels));
    consumer = {};
    consumer.regionChannels.resize (static_cast<size_t> (numChannels));
    writtenCount.store (0);
    readCount.store (0);
}

int FrameFifo::push (const juce::AudioBuffer<float>& source, int start, int numFrames) noexcept
{
    return push (numFrames, [&] (juce::AudioBuffer<float>& dest, int offset, int count) {
        for (int c = 0; c < dest.getNumChannels(); ++c)
        {
            // A source flagged as clear is copied as silence.
            if (c < source.getNumChannels())
                dest.copyFrom (c, 0, source, c, start + offset, count);
            else
                dest.clear (c, 0, count);
        }
    });
}

int FrameFifo::roomForProducer (int numFrames) noexcept
{
    // A stale readSeen can only understate the room, because the reader only advances, so this
    // never overwrites unread frames.
    auto room = capacity - (producer.written - producer.readSeen);

    if (room < numFrames)
    {
        producer.readSeen = readCount.load (std::memory_order_acquire);
        room = capacity - (producer.written - producer.readSeen);
    }

    return static_cast<int> (room);
}

int FrameFifo::enterOwedSilence() noexcept
{
    if (producer.owed == 0)
        return 0;

    // Capped at capacity so the cast fits an int. For example, owing 5000 frames with a capacity
    // of 4096 enters at most 4096 now and the rest on later pushes.
    const auto wanted = static_cast<int> (std::min<juce::int64> (producer.owed, capacity));
    const int silent = std::min (wanted, roomForProducer (wanted));
    auto clear = [] (juce::AudioBuffer<float>& dest, int, int count) {
        for (int c = 0; c < dest.getNumChannels(); ++c)
            dest.clear (c, 0, count);
    };

    forEachRegion (producer.written, silent, producer.regionChannels, clear);
    producer.written += silent;
    producer.owed -= silent;
    // Stored after the frames are cleared, so the writer's acquire load sees the silence rather
    // than old samples.
    writtenCount.store (producer.written, std::memory_order_release);
    return silent;
}

int FrameFifo::getNumReady() const noexcept
{
    // The read count first: a passing count never exceeds what was written.
    const auto read = readCount.load (std::memory_order_acquire);
    return static_cast<int> (writtenCount.load (std::memory_order_acquire) - read);
}

int FrameFifo::pop (juce::AudioBuffer<float>& dest, int numFrames) noexcept
{
    const int wanted = std::min (numFrames, dest.getNumSamples());

    if (consumer.writtenSeen - consumer.read < wanted)
        consumer.writtenSeen = writtenCount.load (std::memory_order_acquire);

    // The max with 0 keeps a negative numFrames from giving a negative count.
    const int n = std::max (0, static_cast<int> (std::min<juce::int64> (wanted, consumer.writtenSeen - consumer.read)));
    const int channels = std::min (dest.getNumChannels(), numChannels);
    auto copyOut = [&] (juce::AudioBuffer<float>& from, int offset, int count) {
        for (int c = 0; c < channels; ++c)
            dest.copyFrom (c, offset, from, c, 0, count);
    };

    forEachRegion (consumer.read, n, consumer.regionChannels, copyOut);
    consumer.read += n;
    // Stored after the copy, so the producer reuses these frames only once they have been read.
    readCount.store (consumer.read, std::memory_order_release);
    return n;
}

} // namespace tessaroon
