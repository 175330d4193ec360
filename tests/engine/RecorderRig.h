#pragma once

#include <engine/recording/AudioRecorder.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace tessaroon::test
{

/** One bar of 4/4 at 120 bpm and 48 kHz, in samples. */
inline constexpr juce::int64 oneBar = 96000;

/** The test input: a distinct, non-zero value for every sample index, exact in 32-bit float WAV. */
float inputAt (juce::int64 index, int channel);

/** Writes `length` samples of the test input from index 0 as a WAV file; true on success. */
bool writeWav (const juce::File& file, int numChannels, juce::int64 length, double sampleRate, int bitsPerSample = 32);

/** The audio of a WAV file, or nothing when it cannot be read. */
std::optional<juce::AudioBuffer<float>> readWav (const juce::File& file);

/**
    Drives an AudioRecorder the way the block processing does: blocks of input go to the recorder
    and to a pre-roll ring of half a second. Sample index 0 is the first input sample ever fed.
*/
class RecorderRig
{
public:
    static constexpr double sampleRate = 48000.0;

    explicit RecorderRig (AudioRecorder& recorderToDrive, int channels = 2, int maxBlockSize = 512, double fifoSeconds = 4.0);

    /** Feeds input to the ring only (no take running). */
    void feedRingOnly (juce::int64 numSamples);

    /** Begins a take of the given length in 32-bit float. */
    AudioRecorder::Generation start (juce::int64 length, int crossfade = 0, int channels = 2, int bits = 32);

    /** Feeds numSamples of input in blocks; returns the samples the take accepted. */
    juce::int64 feed (juce::int64 numSamples, int blockSize, const juce::AudioBuffer<float>* loop = nullptr);

    /** Stops take `generation` (when still running), waits for it to close and reads the file. */
    std::optional<juce::AudioBuffer<float>> finish (AudioRecorder::Generation generation);

    AudioRecorder& recorder;
    juce::File file; ///< the base name of the take files
    juce::AudioBuffer<float> ring;
    int ringPosition = 0;
    juce::int64 position = 0;  ///< index of the next input sample
    int numChannels;

private:
    void fillBlock (juce::AudioBuffer<float>& block, int numSamples) const;
    void writeRing (const juce::AudioBuffer<float>& block, int numSamples);
};

} // namespace tessaroon::test
