#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tessaroon
{

/**
    The pre-roll ring: the last half second of the recorded input, from which each take's
    crossfade is taken. Sized by prepare (message thread, or the first running block); written
    and read on the audio thread only.
*/
class InputRing
{
public:
    /** channels × ceil (0.5 · sampleRate) samples, cleared, write position 0; a ring of that
        size already keeps what it holds. */
    void prepare (int numChannels, double sampleRate);
    /** Silence, write position 0. [audio] */
    void clear() noexcept;
    /** Appends samples [from, to) of source (all its channels, at most the ring's), wrapping at
        the ring's length. Nothing when from ≥ to or from ≥ the source's size. [audio] */
    void write (const juce::AudioBuffer<float>& source, int from, int to) noexcept;

    const juce::AudioBuffer<float>& getBuffer() const noexcept { return ring; }
    /** The index the next sample goes to. */
    juce::int64 getPosition() const noexcept { return position; }

private:
    juce::AudioBuffer<float> ring;
    juce::int64 position = 0;
};

} // namespace tessaroon
