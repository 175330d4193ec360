/*
 * Gathers decoded frames in buffers of pieceFrames frames each: room hands out write pointers into
 * the last piece, commit counts what was written, and join copies everything into one buffer.
 * usedInLast starts at pieceFrames, so the first room call allocates the first piece. No room is
 * given past maxFrames.
 */
#include "engine/files/DecodedFrames.h"

#include "engine/threads/JobLane.h"

namespace tessaroon
{

DecodedFrames::DecodedFrames (int channels)
    : numChannels (juce::jmax (1, channels)), roomPointers (static_cast<size_t> (numChannels))
{
}

DecodedFrames::Room DecodedFrames::room (int wanted)
{
    const auto left = maxFrames - numFrames;

    if (wanted < 1 || left < 1 || JobLane::stopRequested())
        return { roomPointers.data(), 0 };

    if (usedInLast == pieceFrames)
    {
        // A buffer's memory is not touched here: its pages become resident as frames arrive.
        pieces.emplace_back (numChannels, pieceFrames);
        usedInLast = 0;
    }

    for (int channel = 0; channel < numChannels; ++channel)
        roomPointers[static_cast<size_t> (channel)] = pieces.back().getWritePointer (channel, usedInLast);

    // Example: wanted 32 with 65530 frames used in the last piece gives 6 frames; the next call
    // then starts a new piece.
    const auto frames = juce::jmin<juce::int64> (wanted, pieceFrames - usedInLast, left);
    return { roomPointers.data(), static_cast<int> (frames) };
}

void DecodedFrames::commit (int frames)
{
    jassert (frames >= 0 && usedInLast + frames <= pieceFrames);
    usedInLast += frames;
    numFrames += frames;
}

juce::AudioBuffer<float> DecodedFrames::join()
{
    juce::AudioBuffer<float> joined;

    // One piece needs no copy. With no pieces, numFrames is 0 and an empty buffer is returned.
    if (pieces.size() == 1)
    {
        // Shrinking keeps the memory in place: nothing is copied.
        joined = std::move (pieces.front());
        joined.setSize (numChannels, static_cast<int> (numFrames), true, false, true);
    }
    else if (numFrames > 0)
    {
        joined.setSize (numChannels, static_cast<int> (numFrames), false, false, true);
        int position = 0;

        for (auto& piece : pieces)
        {
            // The last piece is only partly filled: with 70000 frames the second copies 70000 -
            // 65536 = 4464.
            const int frames = juce::jmin (pieceFrames, static_cast<int> (numFrames) - position);

            for (int channel = 0; channel < numChannels; ++channel)
                joined.copyFrom (channel, position, piece, channel, 0, frames);

            position += frames;
            piece = {};
        }
    }

    pieces.clear();
    numFrames = 0;
    // Resetting usedInLast makes the next room call allocate a fresh piece, so this object can
    // gather frames again.
    usedInLast = pieceFrames;
    return joined;
}

} // namespace tessaroon
