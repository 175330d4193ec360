#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>
#include <vector>

namespace tessaroon
{

/**
    Audio gathered as a decoder delivers it, in pieces of fixed size: memory follows the frames
    that really arrive, never a length a header claims up front. A decoder asks for room, writes
    into it and commits what it wrote; join() then gives the whole as one buffer.

    [job] One thread at a time; allocates.
*/
class DecodedFrames
{
public:
    /** The most frames one buffer holds. */
    static constexpr juce::int64 maxFrames = std::numeric_limits<int>::max();

    explicit DecodedFrames (int numChannels);

    int getNumChannels() const noexcept { return numChannels; }
    juce::int64 getNumFrames() const noexcept { return numFrames; }

    /** Space for more frames, the same in every channel. */
    struct Room
    {
        float* const* channels; ///< one write pointer a channel
        int frames;             ///< how many frames fit: at least 1 for wanted >= 1, 0 once maxFrames are held
    };

    /** Room for at most `wanted` more frames; what is written there counts once committed. None
        once the job decoding is asked to stop (the engine is going), which ends every decoder. */
    Room room (int wanted);
    /** Counts `frames` frames written into the last room (at most its size). */
    void commit (int frames);

    /** Every committed frame in one buffer; the pieces are released as they are copied, so the
        peak is the audio once plus a piece. Leaves this empty. */
    juce::AudioBuffer<float> join();

private:
    /** Frames a piece holds: large enough that pieces are few, small enough that the last one
        wastes little. */
    static constexpr int pieceFrames = 1 << 16;

    int numChannels;
    juce::int64 numFrames = 0;
    int usedInLast = pieceFrames;
    std::vector<juce::AudioBuffer<float>> pieces;
    std::vector<float*> roomPointers;

    JUCE_DECLARE_NON_COPYABLE (DecodedFrames)
};

} // namespace tessaroon
