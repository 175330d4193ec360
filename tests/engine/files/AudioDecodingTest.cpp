// Decoding believes the bytes, not the header: damaged lengths and rates cannot inflate a load.

#include "ClaimedLengths.h"
#include "LoopFixtures.h"

#include <engine/files/AudioDecoding.h>
#include <StderrCapture.h>

#include <gtest/gtest.h>

using namespace tessaroon::test;

namespace tessaroon
{

namespace
{
    // Frames in each test file made by encode.
    constexpr int frames = 3000;

    // Encodes a ramp, i % 200 / 256, so the expected value of any frame can be computed. Once
    // created, the writer owns the stream, so the unique_ptr releases it. The inner scope destroys
    // the writer, which finishes the file before the bytes are returned.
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
        // Starts after the 12-byte RIFF header and needs 8 bytes for the id and its size field.
        // Returns the first match.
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

    // Decodes with a fresh format manager holding the basic formats. A maxChannels of 2 keeps two
    // of four channels, as the first test shows.
    DecodedAudio decode (const juce::MemoryBlock& bytes, int maxChannels = 0)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return decodeAudio (formats, std::make_unique<juce::MemoryInputStream> (bytes, true), maxChannels);
    }
}

// WAV, AIFF and FLAC must each give all 3000 frames, both channels, the rate, and the ramp's last
// value within 1e-4.
TEST (AudioDecoding, wholeFilesDecodeEveryFrameInEveryFormat)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;

    for (auto* format : std::initializer_list<juce::AudioFormat*> { &wav, &aiff, &flac })
    {
        const auto audio = decode (encode (*format, 44100.0, 16));
        ASSERT_TRUE (audio.result.wasOk()) << format->getFormatName();
        EXPECT_EQ (audio.buffer.getNumSamples(), frames) << format->getFormatName();
        EXPECT_EQ (audio.buffer.getNumChannels(), 2) << format->getFormatName();
        EXPECT_EQ (audio.sampleRate, 44100.0) << format->getFormatName();
        EXPECT_NEAR (audio.buffer.getSample (1, frames - 1), static_cast<float> ((frames - 1) % 200) / 256.0f, 1.0e-4)
            << format->getFormatName();

        // A caller that plays two channels gets two of four.
        const auto two = decode (encode (*format, 48000.0, 24, 4), 2);
        ASSERT_TRUE (two.result.wasOk()) << format->getFormatName();
        EXPECT_EQ (two.buffer.getNumChannels(), 2) << format->getFormatName();
        EXPECT_EQ (two.buffer.getNumSamples(), frames) << format->getFormatName();
    }
}

// Reads the FLAC file 1000 frames at a time until a piece comes back empty. Captured stderr must
// hold no JUCE assertion text.
TEST (AudioDecoding, piecesOfCompressedAudioEndWithoutPointingPastTheirEnd)
{
    // A debug build asserts on a read pointer past the end of a buffer.
    const StderrCapture errors;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::FlacAudioFormat flac;
    AudioPieces pieces (formats, std::make_unique<juce::MemoryInputStream> (encode (flac, 44100.0, 16), true));
    ASSERT_TRUE (pieces.getResult().wasOk()) << pieces.getResult().getErrorMessage();

    int total = 0;

    for (auto piece = pieces.next (1000); piece.frames > 0; piece = pieces.next (1000))
        total += piece.frames;

    EXPECT_EQ (total, frames);
    EXPECT_FALSE (errors.text().contains ("JUCE Assertion")) << errors.text();
}

// Overwrites the data chunk's size field, the 4 bytes after its id, then cuts the file to
// keptBytes of audio. Stereo 16-bit uses 4 bytes a frame: 4007 bytes is 1001 whole frames plus 3
// stray bytes, so 1001 frames decode.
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
        ASSERT_TRUE (audio.result.wasOk()) << c.what;
        EXPECT_EQ (audio.buffer.getNumSamples(), c.expectedFrames) << c.what;
        // Checking the last frame against the ramp shows the frames kept are the real ones.
        EXPECT_NEAR (audio.buffer.getSample (0, c.expectedFrames - 1),
                     static_cast<float> ((c.expectedFrames - 1) % 200) / 256.0f, 1.0e-4) << c.what;
    }
}

// Each of 300 runs flips four random bits; the first flip always lands in the first 64 bytes. The
// fixed seed repeats the same damage every time. Each result either succeeds with at least one
// frame and no more than two channels, or fails with a message.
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

        if (const auto audio = decode (bytes); audio.result.wasOk())
        {
            ASSERT_GT (audio.buffer.getNumSamples(), 0) << run;
            ASSERT_LE (audio.buffer.getNumChannels(), 2) << run;
        }
        else
        {
            ASSERT_TRUE (audio.result.getErrorMessage().isNotEmpty()) << run;
        }
    }
}

// The sample rate sits 12 bytes after the "fmt " id: 4 for the id, 4 for the chunk size, 2 for the
// format tag, 2 for the channel count. 999 and 768001 are refused while 1000 and 768000 decode,
// which fixes both edges of the accepted range.
TEST (AudioDecoding, ratesNoFileHasAreRefused)
{
    juce::WavAudioFormat wav;

    for (const juce::uint32 rate : { 0u, 1u, 999u, 768001u, 44100u | 0x40000000u })
    {
        auto bytes = encode (wav, 44100.0, 16);
        const int format = chunkAt (bytes, "fmt ");
        ASSERT_GT (format, 0);
        putInt (bytes, format + 12, rate);
        const auto refused = decode (bytes);
        EXPECT_TRUE (refused.result.failed()) << rate;
        EXPECT_TRUE (refused.result.getErrorMessage().isNotEmpty()) << rate;
    }

    for (const double rate : { 1000.0, 8000.0, 768000.0 })
        EXPECT_TRUE (decode (encode (wav, rate, 16)).result.wasOk()) << rate;
}

// Each case must fail with the given phrase in its message and an empty buffer. The lying cases
// put a format's magic word before 200 random bytes.
TEST (AudioDecoding, whatGivesNoAudioSaysWhy)
{
    juce::MemoryBlock noise (5000);
    juce::Random (7).fillBitsRandomly (noise.getData(), noise.getSize());
    juce::MemoryBlock lyingFlac ("fLaC", 4);
    lyingFlac.append (noise.getData(), 200);
    juce::MemoryBlock lyingOgg ("OggS", 4);
    lyingOgg.append (noise.getData(), 200);

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* reason;
    };

    const Case cases[] {
        { "noise", noise, "audio" },
        { "nothing", {}, "empty" },
        { "FLAC's magic word before noise", lyingFlac, "not FLAC" },
        { "Ogg's magic word before noise", lyingOgg, "not Ogg Vorbis" },
    };

    for (const auto& c : cases)
    {
        const auto audio = decode (c.bytes);
        EXPECT_TRUE (audio.result.failed()) << c.what;
        EXPECT_TRUE (audio.result.getErrorMessage().contains (c.reason)) << c.what << ": " << audio.result.getErrorMessage();
        EXPECT_EQ (audio.buffer.getNumSamples(), 0) << c.what;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // A file that does not exist in the temporary folder must be reported as missing.
    const auto missing = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("none.wav");
    EXPECT_TRUE (decodeAudioFile (formats, missing).result.getErrorMessage().contains ("does not exist"));
}

TEST (AudioDecoding, compressedAudioDecodesToWhatItHoldsWhateverItsHeaderClaims)
{
    // Two seconds of a tone: the claims below are a hundred times that, and the most FLAC's
    // 36-bit field holds.
    constexpr double rate = 44100.0;
    constexpr int length = 88200;
    const auto tone = makeAudio (2, length, [] (int i) { return 0.5f * std::sin (static_cast<float> (i) * 0.05f); });
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);

    struct Case
    {
        const char* what;
        Claimant format;
        juce::MemoryBlock honest;
        juce::int64 claimed;
        int padding; ///< frames a lossy encoder adds, which a lying header no longer trims
    };

    const Case cases[] {
        { "FLAC", Claimant::flac, encodeAudio (flac, tone, rate, 16), 100 * length, 0 },
        { "FLAC at the largest claim", Claimant::flac, encodeAudio (flac, tone, rate, 16), (juce::int64 (1) << 36) - 1, 0 },
        { "Ogg Vorbis", Claimant::ogg, encodeAudio (ogg, tone, rate, 16), 100 * length, 2048 },
        { "MP3", Claimant::mp3, encodeMp3 (tone, rate, folder), 100 * length, 3000 },
    };

    for (const auto& c : cases)
    {
        // An empty encoding fails here first, pointing to the MP3 encoder the test needs.
        ASSERT_GT (c.honest.getSize(), 0u) << c.what << ": encoded (lame from scripts/install-deps for MP3)";
        auto lying = c.honest;
        ASSERT_TRUE (claimLength (c.format, lying, c.claimed)) << c.what;
        {
            // JUCE's own reader believes the claim.
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            const std::unique_ptr<juce::AudioFormatReader> believer (
                formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (lying, false)));
            ASSERT_NE (believer, nullptr) << c.what;
            // JUCE's reader must report more than 50 times the real length, which shows the claim
            // took hold.
            EXPECT_GT (believer->lengthInSamples, 50 * length) << c.what;
        }

        const auto truth = decode (c.honest);
        const auto decoded = decode (lying);
        ASSERT_TRUE (truth.result.wasOk()) << c.what;
        ASSERT_TRUE (decoded.result.wasOk()) << c.what;

        // FLAC gives exactly what was written, the honest Ogg too (its last page trims the padding).
        EXPECT_EQ (truth.buffer.getNumSamples(), c.format == Claimant::mp3 ? decoded.buffer.getNumSamples() : length) << c.what;
        EXPECT_GE (decoded.buffer.getNumSamples(), length) << c.what;
        // The lossy formats may add up to padding frames that the lying header no longer trims.
        EXPECT_LE (decoded.buffer.getNumSamples(), length + c.padding) << c.what;
        EXPECT_EQ (decoded.buffer.getNumChannels(), 2) << c.what;
        EXPECT_EQ (decoded.sampleRate, rate) << c.what;

        // The audio is all there, to its last part.
        const int end = juce::jmin (length, decoded.buffer.getNumSamples());
        // The last 4410 frames, a tenth of a second, must still carry the tone. A 0.5 sine has an
        // RMS of about 0.354, above the 0.3 floor.
        EXPECT_GT (decoded.buffer.getRMSLevel (1, end - 4410, 4410), 0.3f) << c.what;
    }
}

} // namespace tessaroon
