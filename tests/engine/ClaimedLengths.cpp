/*
 * Builds compressed test streams whose header claims a chosen length. encodeAudio writes audio
 * with a JUCE AudioFormat into memory, and encodeMp3 runs the external lame encoder on a WAV
 * written to disk. claimLength then passes the bytes to a per-format patcher that rewrites only
 * the length field. The Ogg patcher also recomputes the page checksum over the patched page.
 */
#include "ClaimedLengths.h"

#include <cstring>

namespace tessaroon::test
{

namespace
{
    auto* bytesOf (juce::MemoryBlock& block) { return static_cast<juce::uint8*> (block.getData()); }

    /** Offset of the last occurrence of the four characters in the block, or -1. */
    juce::int64 lastOccurrence (juce::MemoryBlock& block, const char* tag)
    {
        // Scans backwards so the last match wins; a block shorter than four bytes starts at a
        // negative index and returns -1 at once.
        for (auto i = static_cast<juce::int64> (block.getSize()) - 4; i >= 0; --i)
            if (std::memcmp (bytesOf (block) + i, tag, 4) == 0)
                return i;

        return -1;
    }

    /** The checksum of an Ogg page: CRC-32 with polynomial 0x04c11db7, no reflection, from 0. */
    juce::uint32 oggChecksum (const juce::uint8* page, size_t size)
    {
        juce::uint32 crc = 0;

        for (size_t i = 0; i < size; ++i)
        {
            // MSB-first: each byte enters at the top of the register, then eight shifts reduce it
            // by the polynomial.
            crc ^= static_cast<juce::uint32> (page[i]) << 24;

            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
        }

        return crc;
    }

    bool claimFlac (juce::MemoryBlock& flac, juce::uint64 samples)
    {
        // "fLaC", the block header, then STREAMINFO: 36 bits of total samples from the low half of
        // its byte 13 on.
        if (flac.getSize() < 42 || std::memcmp (flac.getData(), "fLaC", 4) != 0)
            return false;

        // The offset of 8 skips "fLaC" and the four-byte metadata block header.
        auto* info = bytesOf (flac) + 8;
        // Keeps the byte's high nibble, which belongs to the field before, and puts bits 32 to 35
        // of samples in the low nibble; e.g. 2^32 + 5 gives low nibble 1 and bytes 00 00 00 05.
        info[13] = static_cast<juce::uint8> ((info[13] & 0xf0) | ((samples >> 32) & 0x0f));

        for (int i = 0; i < 4; ++i)
            info[14 + i] = static_cast<juce::uint8> (samples >> (8 * (3 - i)));

        return true;
    }

    bool claimOgg (juce::MemoryBlock& ogg, juce::int64 samples)
    {
        const auto at = lastOccurrence (ogg, "OggS");

        if (at < 0 || at + 27 > static_cast<juce::int64> (ogg.getSize()))
            return false;

        auto* page = bytesOf (ogg) + at;
        // A page header is 27 bytes plus a segment table whose length is byte 26; the body is the
        // sum of the segment sizes, e.g. segments of 255 and 10 give 27 + 2 + 265 = 294 bytes.
        size_t size = 27 + page[26];

        for (int segment = 0; segment < page[26]; ++segment)
            size += page[27 + segment];

        // A match whose page would run past the end of the block is refused.
        if (static_cast<juce::int64> (at + size) > static_cast<juce::int64> (ogg.getSize()))
            return false;

        // Granule position: 64 bits, little-endian, at offset 6.
        for (int i = 0; i < 8; ++i)
            page[6 + i] = static_cast<juce::uint8> (static_cast<juce::uint64> (samples) >> (8 * i));

        // The checksum is computed with its own field zeroed, then stored little-endian.
        std::memset (page + 22, 0, 4);
        const auto crc = oggChecksum (page, size);

        for (int i = 0; i < 4; ++i)
            page[22 + i] = static_cast<juce::uint8> (crc >> (8 * i));

        return true;
    }

    bool claimMp3 (juce::MemoryBlock& mp3, juce::int64 samples)
    {
        auto at = lastOccurrence (mp3, "Xing");

        if (at < 0)
            at = lastOccurrence (mp3, "Info");

        // The tag, then its flags (big-endian); with flag 1 the frame count follows.
        if (at < 0 || (bytesOf (mp3)[at + 7] & 1) == 0)
            return false;

        // Truncates to whole frames, e.g. 100000 samples claim 86 frames, that is 99072 samples.
        const auto frames = static_cast<juce::uint32> (samples / 1152);

        // The frame count is big-endian, right after the four flag bytes.
        for (int i = 0; i < 4; ++i)
            bytesOf (mp3)[at + 8 + i] = static_cast<juce::uint8> (frames >> (8 * (3 - i)));

        return true;
    }
}

juce::MemoryBlock encodeAudio (juce::AudioFormat& format, const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    juce::MemoryBlock bytes;
    // JUCE's writer takes ownership of the stream only when it is created, so the stream is
    // released only in the success branch; otherwise this unique_ptr deletes it.
    auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, static_cast<unsigned> (audio.getNumChannels()), bits, {}, 0));

    if (writer != nullptr)
    {
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    // The writer finishes the stream as it is destroyed, so it must be gone before bytes is
    // returned.
    writer.reset();
    return bytes;
}

juce::MemoryBlock encodeMp3 (const juce::AudioBuffer<float>& audio, double rate, const juce::File& folder)
{
    juce::WavAudioFormat wav;
    // Unused names in folder, so earlier files there are not overwritten.
    const auto source = folder.getNonexistentChildFile ("for-lame", ".wav");
    const auto encoded = folder.getNonexistentChildFile ("from-lame", ".mp3");
    folder.createDirectory();
    const auto pcm = encodeAudio (wav, audio, rate, 16);
    source.replaceWithData (pcm.getData(), pcm.getSize());

    juce::ChildProcess lame;
    juce::MemoryBlock bytes;

    // Waits up to 30 s; if lame cannot start or does not finish in time, bytes stays empty.
    if (lame.start (juce::StringArray { "lame", "--quiet", "-b", "128", source.getFullPathName(), encoded.getFullPathName() })
        && lame.waitForProcessToFinish (30000))
        encoded.loadFileAsData (bytes);

    return bytes;
}

bool claimLength (Claimant format, juce::MemoryBlock& bytes, juce::int64 samples)
{
    switch (format)
    {
        case Claimant::flac: return claimFlac (bytes, static_cast<juce::uint64> (samples));
        case Claimant::ogg: return claimOgg (bytes, samples);
        case Claimant::mp3: return claimMp3 (bytes, samples);
    }

    // Reached only for a value outside the enum.
    return false;
}

} // namespace tessaroon::test
