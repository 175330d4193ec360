#pragma once

// The takes the built plug-ins save, read back by the trials that drive them. The trials' host
// has no audio formats of its own: a take is read from its WAV bytes.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

namespace tessaroon::test
{

/** A 24-bit sample's full scale, 2^23: sample value v of a take is v / 2^23. */
constexpr double fullScale24 = 8388608.0;

/** Channel 0 of a 24-bit PCM WAV file (as the plug-in writes takes by default), each sample as
    its integer value / 2^23; empty for any other file, or one that cannot be read. */
inline std::vector<float> readFirstChannel (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data) || data.getSize() < 12 || data.getSize() > 0x7fffffff)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    const auto size = data.getSize();
    int channels = 0, bits = 0;

    for (size_t at = 12; at + 8 <= size;)
    {
        const juce::String id (reinterpret_cast<const char*> (bytes + at), 4);
        const auto length = static_cast<size_t> (juce::ByteOrder::littleEndianInt (bytes + at + 4));
        const auto* body = bytes + at + 8;

        if (id == "fmt " && length >= 16)
        {
            channels = juce::ByteOrder::littleEndianShort (body + 2);
            bits = juce::ByteOrder::littleEndianShort (body + 14);
        }
        else if (id == "data" && channels > 0 && bits == 24)
        {
            const auto frameBytes = static_cast<size_t> (channels) * 3;
            const auto frames = std::min (length, size - (at + 8)) / frameBytes;
            std::vector<float> samples (frames);

            for (size_t i = 0; i < frames; ++i)
                samples[i] = static_cast<float> (juce::ByteOrder::littleEndian24Bit (body + i * frameBytes) / fullScale24);

            return samples;
        }

        at += 8 + length + (length & 1);
    }

    return {};
}

} // namespace tessaroon::test
