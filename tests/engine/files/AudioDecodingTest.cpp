// Decoding believes the bytes, not the header: damaged lengths and rates cannot inflate a load.

#include "LoopFixtures.h"

#include <engine/files/AudioDecoding.h>

#include <gtest/gtest.h>

using namespace tessaroon::test;

namespace tessaroon
{

namespace
{
    constexpr int frames = 3000;

    juce::MemoryBlock encode (juce::AudioFormat& format, double rate, int bits, int channels = 2, int length = frames)
    {
        const auto audio = makeAudio (channels, length, [] (int i) { return static_cast<float> (i % 200) / 256.0f; });
        juce::MemoryBlock bytes;
        {
            auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate,
                                                                                     static_cast<unsigned> (channels), bits, {}, 0));
            stream.release();
            writer->writeFromAudioSampleBuffer (audio, 0, length);
        }
        return bytes;
    }

    /** Offset of the four-character chunk id in a RIFF file, or -1. */
    int chunkAt (const juce::MemoryBlock& bytes, const char* id)
    {
        for (size_t i = 12; i + 8 <= bytes.getSize(); ++i)
            if (std::memcmp (static_cast<const char*> (bytes.getData()) + i, id, 4) == 0)
                return static_cast<int> (i);

        return -1;
    }

    /** Writes a little-endian 32-bit field, as RIFF stores them. */
    void putInt (juce::MemoryBlock& bytes, int offset, juce::uint32 value)
    {
        for (int b = 0; b < 4; ++b)
            bytes[static_cast<size_t> (offset + b)] = static_cast<char> ((value >> (8 * b)) & 0xff);
    }

    std::optional<DecodedAudio> decode (const juce::MemoryBlock& bytes, int maxChannels = 0)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return decodeAudio (formats, std::make_unique<juce::MemoryInputStream> (bytes, true), maxChannels);
    }
}

TEST (AudioDecoding, wholeFilesDecodeEveryFrameInEveryFormat)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;

    for (auto* format : std::initializer_list<juce::AudioFormat*> { &wav, &aiff, &flac })
    {
        const auto audio = decode (encode (*format, 44100.0, 16));
        ASSERT_TRUE (audio.has_value()) << format->getFormatName();
        EXPECT_EQ (audio->buffer.getNumSamples(), frames) << format->getFormatName();
        EXPECT_EQ (audio->buffer.getNumChannels(), 2) << format->getFormatName();
        EXPECT_EQ (audio->sampleRate, 44100.0) << format->getFormatName();
        EXPECT_NEAR (audio->buffer.getSample (1, frames - 1), static_cast<float> ((frames - 1) % 200) / 256.0f, 1.0e-4)
            << format->getFormatName();
    }

    // A caller that plays two channels gets two of four.
    const auto two = decode (encode (wav, 48000.0, 24, 4), 2);
    ASSERT_TRUE (two.has_value());
    EXPECT_EQ (two->buffer.getNumChannels(), 2);
}

TEST (AudioDecoding, aLengthFieldClaimingMoreThanTheBytesHoldDecodesOnlyTheFramesThere)
{
    juce::WavAudioFormat wav;

    struct Case
    {
        const char* what;
        juce::uint32 claimedBytes;
        int keptBytes; ///< bytes of audio data left in the file
        int expectedFrames;
    };

    // Stereo 16-bit: 4 bytes a frame.
    const Case cases[] {
        { "a flipped high bit", 0x40000000u + frames * 4, frames * 4, frames },
        { "the largest size", 0xfffffff0u, frames * 4, frames },
        { "data cut inside a frame", frames * 4, 1001 * 4 + 3, 1001 },
    };

    for (const auto& c : cases)
    {
        auto bytes = encode (wav, 44100.0, 16);
        const int data = chunkAt (bytes, "data");
        ASSERT_GT (data, 0);
        putInt (bytes, data + 4, c.claimedBytes);
        bytes.setSize (static_cast<size_t> (data + 8 + c.keptBytes));

        const auto audio = decode (bytes);
        ASSERT_TRUE (audio.has_value()) << c.what;
        EXPECT_EQ (audio->buffer.getNumSamples(), c.expectedFrames) << c.what;
        EXPECT_NEAR (audio->buffer.getSample (0, c.expectedFrames - 1),
                     static_cast<float> ((c.expectedFrames - 1) % 200) / 256.0f, 1.0e-4) << c.what;
    }
}

TEST (AudioDecoding, bitsFlippedAnywhereNeverDecodeBeyondWhatWasRead)
{
    // A damaged magic word can hand the bytes to a compressed format's reader, which gives up
    // part-way: what it did not read must not be joined into the result.
    juce::WavAudioFormat wav;
    const auto good = encode (wav, 48000.0, 24, 2, 35520);
    juce::Random random (2026);

    for (int run = 0; run < 300; ++run)
    {
        auto bytes = good;

        for (int flip = 0; flip < 4; ++flip)
        {
            const auto at = static_cast<size_t> (random.nextInt (flip == 0 ? 64 : static_cast<int> (bytes.getSize())));
            bytes[at] = static_cast<char> (bytes[at] ^ (1 << random.nextInt (8)));
        }

        if (const auto audio = decode (bytes))
        {
            ASSERT_GT (audio->buffer.getNumSamples(), 0) << run;
            ASSERT_LE (audio->buffer.getNumChannels(), 2) << run;
        }
    }
}

TEST (AudioDecoding, ratesNoFileHasAreRefused)
{
    juce::WavAudioFormat wav;

    for (const juce::uint32 rate : { 0u, 1u, 999u, 768001u, 44100u | 0x40000000u })
    {
        auto bytes = encode (wav, 44100.0, 16);
        const int format = chunkAt (bytes, "fmt ");
        ASSERT_GT (format, 0);
        putInt (bytes, format + 12, rate);
        EXPECT_FALSE (decode (bytes).has_value()) << rate;
    }

    for (const double rate : { 1000.0, 8000.0, 768000.0 })
        EXPECT_TRUE (decode (encode (wav, rate, 16)).has_value()) << rate;
}

TEST (AudioDecoding, bytesNoFormatReadsGiveNothing)
{
    juce::MemoryBlock noise (5000);
    juce::Random (7).fillBitsRandomly (noise.getData(), noise.getSize());
    EXPECT_FALSE (decode (noise).has_value());
    EXPECT_FALSE (decode (juce::MemoryBlock()).has_value());
}

} // namespace tessaroon
