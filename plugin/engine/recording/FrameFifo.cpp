#include "engine/recording/FrameFifo.h"

namespace tessaroon
{

void FrameFifo::prepare (int numChannels, int capacity)
{
    // AbstractFifo keeps one slot free to tell full from empty.
    storage.assign (static_cast<size_t> (numChannels), std::vector<float> (static_cast<size_t> (capacity + 1), 0.0f));
    fifo.setTotalSize (capacity + 1);
    owed = 0;
}

int FrameFifo::push (const juce::AudioBuffer<float>& source, int start, int numFrames) noexcept
{
    const auto owedNow = static_cast<int> (std::min<juce::int64> (owed, fifo.getFreeSpace()));
    const int silent = enterSilence (owedNow);
    owed -= silent;

    const int entered = owed == 0 ? enterFrames (source, start, numFrames) : 0;

    if (entered < numFrames)
    {
        owed += numFrames - entered;
        overruns.fetch_add (1);
    }

    return silent + entered;
}

void FrameFifo::forgetOwed() noexcept
{
    owed = 0;
}

int FrameFifo::getNumReady() const noexcept
{
    return fifo.getNumReady();
}

int FrameFifo::pop (juce::AudioBuffer<float>& dest, int numFrames) noexcept
{
    const auto scope = fifo.read (std::min ({ numFrames, fifo.getNumReady(), dest.getNumSamples() }));
    const int channels = std::min (dest.getNumChannels(), static_cast<int> (storage.size()));

    for (int c = 0; c < channels; ++c)
    {
        const float* data = storage[(size_t) c].data();
        dest.copyFrom (c, 0, data + scope.startIndex1, scope.blockSize1);
        dest.copyFrom (c, scope.blockSize1, data + scope.startIndex2, scope.blockSize2);
    }

    return scope.blockSize1 + scope.blockSize2;
}

int FrameFifo::enterSilence (int numFrames) noexcept
{
    const auto scope = fifo.write (numFrames);

    for (auto& channel : storage)
    {
        juce::FloatVectorOperations::clear (channel.data() + scope.startIndex1, scope.blockSize1);
        juce::FloatVectorOperations::clear (channel.data() + scope.startIndex2, scope.blockSize2);
    }

    return scope.blockSize1 + scope.blockSize2;
}

int FrameFifo::enterFrames (const juce::AudioBuffer<float>& source, int start, int numFrames) noexcept
{
    const auto scope = fifo.write (numFrames);

    for (size_t c = 0; c < storage.size(); ++c)
    {
        float* data = storage[c].data();

        if (static_cast<int> (c) < source.getNumChannels() && ! source.hasBeenCleared())
        {
            const float* from = source.getReadPointer (static_cast<int> (c), start);
            juce::FloatVectorOperations::copy (data + scope.startIndex1, from, scope.blockSize1);
            juce::FloatVectorOperations::copy (data + scope.startIndex2, from + scope.blockSize1, scope.blockSize2);
        }
        else
        {
            juce::FloatVectorOperations::clear (data + scope.startIndex1, scope.blockSize1);
            juce::FloatVectorOperations::clear (data + scope.startIndex2, scope.blockSize2);
        }
    }

    return scope.blockSize1 + scope.blockSize2;
}

} // namespace tessaroon
