/*
 * Test helpers for AudioRecorder: a fixed input signal, WAV write and read helpers, and
 * RecorderRig, which feeds that signal to a recorder the way block processing does. feed and
 * feedRingOnly share one running index, position, so input sample k always has the value inputAt
 * (k). Every fed block also goes into a half-second ring, whose write position start hands to
 * startTake. A test calls start, then feed, then finish, which stops the take, waits for it to
 * close and reads the file back.
 */
#include "RecorderRig.h"

#include <gtest/gtest.h>

namespace tessaroon::test
{

float inputAt (juce::int64 index, int channel)
{
    // Values cycle through 1/8192 to 8191/8192 every 8191 samples and are never zero; dividing by
    // a power of two keeps them exact in float. Channel 1 is the negation; e.g. index 8191 gives
    // 1/8192 again.
    const auto value = static_cast<float> (index % 8191 + 1) / 8192.0f;
    return channel == 0 ? value : -value;
}

bool writeWav (const juce::File& file, int numChannels, juce::int64 length, double sampleRate, int bitsPerSample)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (numChannels), bitsPerSample, {}, 0));

    // On failure the unique_ptr still owns the stream and deletes it.
    if (writer == nullptr)
        return false;

    stream.release();
    // length is cast to int, so one buffer holds the whole file, starting from input index 0.
    juce::AudioBuffer<float> audio (numChannels, static_cast<int> (length));

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (c, i, inputAt (i, c));

    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

std::optional<juce::AudioBuffer<float>> readWav (const juce::File& file)
{
    // The true argument gives the reader ownership of the input stream.
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return std::nullopt;

    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    // Both true flags copy the reader's left and right channels into the buffer.
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

RecorderRig::RecorderRig (AudioRecorder& recorderToDrive, int channels, int maxBlockSize, double fifoSeconds)
    : recorder (recorderToDrive),
      file (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("recorder", "").getChildFile ("recording.wav")),
      ring (channels, static_cast<int> (sampleRate / 2)),
      numChannels (channels)
{
    file.getParentDirectory().createDirectory();
    ring.clear();
    recorder.setFile (file);
    recorder.prepare (sampleRate, channels, maxBlockSize, fifoSeconds);
}

void RecorderRig::feedRingOnly (juce::int64 numSamples)
{
    juce::AudioBuffer<float> block (numChannels, 1000);

    for (juce::int64 done = 0; done < numSamples;)
    {
        // Chunks of at most 1000 samples, e.g. 2500 is fed as 1000, 1000 and 500.
        const auto n = static_cast<int> (std::min<juce::int64> (1000, numSamples - done));
        fillBlock (block, n);
        writeRing (block, n);
        position += n;
        done += n;
    }
}

AudioRecorder::Generation RecorderRig::start (juce::int64 length, int crossfade, int channels, int bits)
{
    AudioRecorder::TakeSettings settings;
    settings.numChannels = channels;
    settings.lengthInSamples = length;
    settings.crossfadeSamples = crossfade;
    settings.bitsPerSample = bits;
    settings.bars = 1;
    settings.bpm = 120.0;
    // Hands the ring and its current write position to the recorder with the take's settings.
    return recorder.startTake (settings, ring, ringPosition);
}

juce::int64 RecorderRig::feed (juce::int64 numSamples, int blockSize, const juce::AudioBuffer<float>* loop)
{
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::int64 accepted = 0;

    for (juce::int64 done = 0; done < numSamples;)
    {
        const auto n = static_cast<int> (std::min<juce::int64> (blockSize, numSamples - done));
        fillBlock (block, n);
        // Each block goes to the recorder, then to the ring; position advances only after both, so
        // the next fillBlock continues the index.
        accepted += recorder.write (block, loop, 0, n);
        writeRing (block, n);
        position += n;
        done += n;
    }

    return accepted;
}

std::optional<juce::AudioBuffer<float>> RecorderRig::finish (AudioRecorder::Generation generation)
{
    recorder.stop (generation);
    // EXPECT rather than ASSERT, so the file is still read back when the close timed out or
    // failed.
    EXPECT_EQ (recorder.waitUntilClosed (generation, 10000), AudioRecorder::Outcome::complete);
    return readWav (recorder.getTakeFile (generation));
}

void RecorderRig::fillBlock (juce::AudioBuffer<float>& block, int numSamples) const
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            block.setSample (c, i, inputAt (position + i, c));
}

void RecorderRig::writeRing (const juce::AudioBuffer<float>& block, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < numChannels; ++c)
            ring.setSample (c, ringPosition, block.getSample (c, i));

        // Wraps at the ring's length; with 24000 samples the index after 23999 is 0.
        ringPosition = (ringPosition + 1) % ring.getNumSamples();
    }
}

} // namespace tessaroon::test
