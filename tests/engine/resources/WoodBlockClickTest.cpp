/*
 * Checks the embedded wood-block click in four ways: its size and format as the JUCE WAV reader
 * sees them, its raw header bytes, its sound, and whether the generator script writes the same
 * bytes when a Python 3 interpreter is known. The sound checks cover level, envelope, a silent
 * last sample and the strongest frequency. Every helper reads through the one static block that
 * embeddedClick returns, so all tests see the same bytes.
 */
#include <EngineData.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tessaroon
{

namespace
{

const juce::MemoryBlock& embeddedClick()
{
    // Built once on the first call and kept for the program's life, so streams made over it by
    // openClick stay valid.
    static const juce::MemoryBlock bytes (EngineData::WoodBlockClick_wav,
                                          static_cast<size_t> (EngineData::WoodBlockClick_wavSize));
    return bytes;
}

std::unique_ptr<juce::AudioFormatReader> openClick()
{
    juce::WavAudioFormat wav;
    // The stream reads the static block in place without copying it, and on success the reader
    // owns the stream.
    return std::unique_ptr<juce::AudioFormatReader> (
        wav.createReaderFor (new juce::MemoryInputStream (embeddedClick(), false), true));
}

juce::AudioBuffer<float> readClick()
{
    const auto reader = openClick();
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

/** Magnitude of the sine component at frequency in a whole block (a single-bin DFT). */
double magnitudeAt (const float* data, int count, double frequency, double sampleRate)
{
    double re = 0, im = 0;
    for (int i = 0; i < count; ++i)
    {
        // Correlates the block with a cosine and a sine at the probe frequency; the length of the
        // summed vector grows with how much of that frequency the block holds.
        const auto phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
        re += data[i] * std::cos (phase);
        im += data[i] * std::sin (phase);
    }
    return std::hypot (re, im);
}

TEST (WoodBlockClick, isAStereo16BitWavOf1845FramesAt44100Hz)
{
    // 7424 bytes is a 44-byte header plus 7380 bytes of samples, which is 1845 frames of 4 bytes
    // each (two 16-bit channels).
    EXPECT_EQ (embeddedClick().getSize(), 7424u);

    const auto reader = openClick();
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_FALSE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->lengthInSamples, 1845);
}

TEST (WoodBlockClick, headerIsRiffWaveWithA16BytePcmFormatChunkThenTheData)
{
    const auto* bytes = static_cast<const char*> (embeddedClick().getData());

    struct Tag { size_t offset; const char* text; };
    for (const auto& tag : { Tag { 0, "RIFF" }, Tag { 8, "WAVE" }, Tag { 12, "fmt " }, Tag { 36, "data" } })
        EXPECT_EQ (std::string (bytes + tag.offset, 4), tag.text) << "at byte " << tag.offset;

    struct Field { size_t offset; int width; unsigned value; const char* meaning; };
    // Each value follows from the format: the RIFF size leaves out its first 8 bytes (7424 - 8 =
    // 7416), bytes per second is 44100 x 4 = 176400, and block align is 2 channels x 2 bytes.
    for (const auto& field : { Field { 4, 4, 7416, "RIFF size" },
                               Field { 16, 4, 16, "format chunk size" },
                               Field { 20, 2, 1, "PCM" },
                               Field { 22, 2, 2, "channels" },
                               Field { 24, 4, 44100, "sample rate" },
                               Field { 28, 4, 176400, "bytes per second" },
                               Field { 32, 2, 4, "block align" },
                               Field { 34, 2, 16, "bits" },
                               Field { 40, 4, 7380, "data size" } })
    {
        const auto* at = bytes + field.offset;
        const auto value = field.width == 2 ? juce::ByteOrder::littleEndianShort (at)
                                            : juce::ByteOrder::littleEndianInt (at);
        EXPECT_EQ (value, field.value) << field.meaning;
    }
}

TEST (WoodBlockClick, isAShortUnclippedKnockAroundOneToTwoKilohertz)
{
    const auto click = readClick();
    const auto length = click.getNumSamples();

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto peak = click.getMagnitude (channel, 0, length);
        EXPECT_GT (peak, 0.25f) << "audible";
        EXPECT_LT (peak, 0.99f) << "no clipping";

        // Fast attack from silence, decay, and an exact silence at the end (no click of its own).
        EXPECT_LT (std::abs (click.getSample (channel, 0)), 0.01f);
        // The first 44 samples, about one millisecond at 44100 Hz, already reach half the peak.
        EXPECT_GT (click.getMagnitude (channel, 0, 44), 0.5f * peak);
        // The RMS of the last quarter must stay under a tenth of the first quarter's, so the sound
        // has decayed.
        EXPECT_LT (click.getRMSLevel (channel, 3 * length / 4, length / 4),
                   0.1f * click.getRMSLevel (channel, 0, length / 4));
        EXPECT_EQ (click.getSample (channel, length - 1), 0.0f);
    }

    double strongest = 0, loudest = 0;
    // Probes 397 frequencies from 100 Hz to 10 kHz in 25 Hz steps, on the left channel only, and
    // keeps the loudest one.
    for (double frequency = 100; frequency <= 10000; frequency += 25)
    {
        const auto magnitude = magnitudeAt (click.getReadPointer (0), length, frequency, 44100);
        if (magnitude > loudest)
            loudest = magnitude, strongest = frequency;
    }
    EXPECT_GE (strongest, 1000.0);
    EXPECT_LE (strongest, 2000.0);
}

TEST (WoodBlockClick, generatorWritesTheEmbeddedBytesAgain)
{
#ifndef TESSAROON_PYTHON3
    GTEST_SKIP() << "no Python 3 interpreter was found at configure time";
#else
    const auto script = juce::File (TESSAROON_SOURCE_DIR).getChildFile ("scripts/make-wood-block-click.py");
    const auto output = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("click.wav");

    juce::ChildProcess process;
    // Runs the generator with the output path as its argument; if it exits with a nonzero code,
    // its messages are printed.
    ASSERT_TRUE (process.start (juce::StringArray { TESSAROON_PYTHON3, script.getFullPathName(), output.getFullPathName() }));
    const auto messages = process.readAllProcessOutput();
    ASSERT_EQ (process.getExitCode(), 0u) << messages;

    juce::MemoryBlock written;
    ASSERT_TRUE (output.loadFileAsData (written));
    EXPECT_TRUE (written == embeddedClick()) << "the committed click differs from what the generator writes";
#endif
}

} // namespace

} // namespace tessaroon
