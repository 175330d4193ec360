/*
 * Carries audio frames from a writer to a reader through a juce::AbstractFifo ring over a
 * multichannel buffer. When push cannot fit a block, the frames that did not fit become owed and
 * an overrun is counted. Later pushes first write that many silent frames, so the reader's
 * timeline keeps its length, and new audio enters only once the debt is paid. forgetOwed drops the
 * debt, and pop copies the smallest of the requested, ready and destination sizes.
 */
#include "FrameFifo.h"

void FrameFifo::prepare (int numChannels, int capacity)
{
    // AbstractFifo keeps one slot free to tell full from empty.
    storage.setSize (numChannels, capacity + 1);
    storage.clear();
    fifo.setTotalSize (capacity + 1);
    owed = 0;
}

int FrameFifo::push (const juce::AudioBuffer<float>& source, int start, int numFrames) noexcept
{
    // Pays as much debt as fits. For example, 300 owed with 200 free writes 200 zero frames and
    // leaves 100 owed, so no new frames enter and this block's frames join the debt.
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
    // Also limited by the destination's length; samples in dest past the copied count are left as
    // they were.
    const auto scope = fifo.read (std::min ({ numFrames, fifo.getNumReady(), dest.getNumSamples() }));
    const int channels = std::min (dest.getNumChannels(), storage.getNumChannels());

    for (int c = 0; c < channels; ++c)
    {
        dest.copyFrom (c, 0, storage, c, scope.startIndex1, scope.blockSize1);
        dest.copyFrom (c, scope.blockSize1, storage, c, scope.startIndex2, scope.blockSize2);
    }

    return scope.blockSize1 + scope.blockSize2;
}

int FrameFifo::enterSilence (int numFrames) noexcept
{
    const auto scope = fifo.write (numFrames);

    for (int c = 0; c < storage.getNumChannels(); ++c)
    {
        storage.clear (c, scope.startIndex1, scope.blockSize1);
        storage.clear (c, scope.startIndex2, scope.blockSize2);
    }

    return scope.blockSize1 + scope.blockSize2;
}

int FrameFifo::enterFrames (const juce::AudioBuffer<float>& source, int start, int numFrames) noexcept
{
    const auto scope = fifo.write (numFrames);

    for (int c = 0; c < storage.getNumChannels(); ++c)
    {
        // Storage channels that the source lacks get silence.
        if (c < source.getNumChannels())
        {
            storage.copyFrom (c, scope.startIndex1, source, c, start, scope.blockSize1);
            storage.copyFrom (c, scope.startIndex2, source, c, start + scope.blockSize1, scope.blockSize2);
        }
        else
        {
            storage.clear (c, scope.startIndex1, scope.blockSize1);
            storage.clear (c, scope.startIndex2, scope.blockSize2);
        }
    }

    return scope.blockSize1 + scope.blockSize2;
}
