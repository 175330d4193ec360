/*
 * Keeps the latest half second of input in a circular buffer: prepare sizes it, and write copies
 * blocks in at position and wraps to 0, so once the ring is full the oldest sample sits at
 * position.
 */
#include "engine/recording/InputRing.h"

#include <cmath>

namespace tessaroon
{

void InputRing::prepare (int numChannels, double sampleRate)
{
    // For example, 44100 Hz gives 22050 samples.
    const auto length = static_cast<int> (std::ceil (0.5 * sampleRate));

    if (ring.getNumChannels() == numChannels && ring.getNumSamples() == length)
        return;

    ring.setSize (numChannels, length, false, true, true);
    clear();
}

void InputRing::clear() noexcept
{
    ring.clear();
    position = 0;
}

void InputRing::write (const juce::AudioBuffer<float>& source, int from, int to) noexcept
{
    const int length = ring.getNumSamples();
    to = juce::jmin (to, source.getNumSamples());

    if (from >= to || length == 0)
        return;

    const int channels = juce::jmin (ring.getNumChannels(), source.getNumChannels());
    int remaining = to - from;

    while (remaining > 0)
    {
        const int start = static_cast<int> (position);
        // For example, with length 22050, position 22000 and 100 samples, 50 fill the end and the
        // other 50 start at 0.
        const int run = juce::jmin (remaining, length - start);

        for (int ch = 0; ch < channels; ++ch)
            ring.copyFrom (ch, start, source, ch, from, run);

        from += run;
        remaining -= run;
        position = (position + run) % length;
    }
}

} // namespace tessaroon
