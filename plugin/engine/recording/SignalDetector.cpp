/*
 * Measures level over a sliding window of squared samples: scan hands samples one by one to push,
 * whose running sum makes each test cost one subtraction and one addition rather than a new sum
 * over the window.
 */
#include "engine/recording/SignalDetector.h"

#include "engine/recording/TakeMaths.h"

namespace tessaroon
{

void SignalDetector::reset() noexcept
{
    squares.fill (0.0);
    sumOfSquares = 0.0;
    nextSlot = 0;
    count = 0;
}

int SignalDetector::scan (const float* const* channels, int numChannels, int start, int numSamples, double threshold) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        const float* channel = channels[c];

        if (channel == nullptr)
            continue;

        for (int i = 0; i < numSamples; ++i)
            if (push (channel[start + i], threshold))
                return i;
    }

    return -1;
}

bool SignalDetector::push (float sample, double threshold) noexcept
{
    const auto square = static_cast<double> (sample) * sample;
    const bool windowWasFull = count == windowLength;

    // Swaps the overwritten square for the new one; while the window fills, that slot still holds
    // 0.
    sumOfSquares += square - squares[(size_t) nextSlot];
    squares[(size_t) nextSlot] = square;
    nextSlot = (nextSlot + 1) % windowLength;

    if (! windowWasFull)
    {
        ++count;
        return false;
    }

    return TakeMaths::isAboveThreshold (sumOfSquares, windowLength, threshold);
}

} // namespace tessaroon
