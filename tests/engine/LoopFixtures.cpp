/*
 * Helpers shared by the loop-player tests. They generate buffers, write audio files and read them
 * back, and run a processor block by block while collecting what the player rendered. They also
 * record a real take on one of the take cycle's recorders and set parameters through the editor's
 * path. collectLoop relies on the BlockDriver, whose constructor prepares the processor.
 */
#include "LoopFixtures.h"

#include "TestSupport.h"

#include <algorithm>

namespace tessaroon::test
{

juce::AudioBuffer<float> makeAudio (int channels, int length, const std::function<float (int)>& value)
{
    juce::AudioBuffer<float> audio (channels, length);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            audio.setSample (ch, i, value (i));

    return audio;
}

juce::File writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits,
                       juce::AudioFormat* format)
{
    juce::WavAudioFormat wav;
    // The local WavAudioFormat is the default and lives until the function returns, as long as the
    // writer does.
    auto* chosen = format != nullptr ? format : &wav;

    file.getParentDirectory().createDirectory();
    // The old file is deleted first, because JUCE's createOutputStream appends to an existing
    // file.
    file.deleteFile();
    auto stream = file.createOutputStream();

    const std::unique_ptr<juce::AudioFormatWriter> writer (
        chosen->createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), bits, {}, 0));

    if (writer != nullptr)
    {
        // On success the writer owns the stream; on failure the unique_ptr still deletes it.
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    // Returned whether or not a writer could be made.
    return file;
}

std::optional<AudioFile> readAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return {};

    AudioFile result;
    result.sampleRate = reader->sampleRate;
    result.bitsPerSample = static_cast<int> (reader->bitsPerSample);
    // lengthInSamples is cast to int and the whole file is read into one buffer.
    result.audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (result.audio.getArrayOfWritePointers(), result.audio.getNumChannels(), 0, result.audio.getNumSamples());
    return result;
}

std::vector<float> collectLoop (BlockDriver& driver, MyPluginProcessor& processor, juce::int64 numSamples, int channel)
{
    std::vector<float> played;
    played.reserve (static_cast<size_t> (numSamples));

    // Whole blocks are run, so the last may overshoot; the resize trims it, e.g. 1000 samples in
    // blocks of 512 run two blocks, collect 1024 and keep 1000.
    while (static_cast<juce::int64> (played.size()) < numSamples)
    {
        driver.runBlock();
        // Read after each block, before the next block overwrites playerBuffer.
        const auto* samples = processor.playerBuffer.getReadPointer (channel);
        played.insert (played.end(), samples, samples + driver.blockSize);
    }

    played.resize (static_cast<size_t> (numSamples));
    return played;
}

void recordTake (MyPluginProcessor& processor, int recorderIndex, int length, float value)
{
    auto& recorder = processor.takeCycle.getRecorder (recorderIndex);
    AudioRecorder::TakeSettings settings;
    settings.numChannels = 2;
    settings.lengthInSamples = length;
    settings.bitsPerSample = 32;
    // A one-sample silent ring, at position 0, is what startTake gets as pre-roll.
    juce::AudioBuffer<float> ring (2, 1);
    ring.clear();
    const auto take = recorder.startTake (settings, ring, 0, AudioRecorder::Waiting::allowed);
    // ASSERT_* in a void helper returns only from the helper; the calling test goes on running,
    // marked failed.
    ASSERT_GT (take, 0);

    constexpr int blockSize = 441;
    const auto block = makeAudio (2, blockSize, [=] (int) { return value; });

    // The last block is shortened, e.g. a length of 1000 writes 441, 441 and then 118 samples.
    for (int done = 0; done < length; done += blockSize)
        recorder.write (block, nullptr, 0, std::min (blockSize, length - done));

    recorder.stop (take);
    // Waits up to 10 s for the recorder to close the take.
    ASSERT_EQ (recorder.waitUntilClosed (take, 10000), AudioRecorder::Outcome::complete);
}

bool drainJobs (MyPluginProcessor& processor, int timeoutMs)
{
    return pumpUntil ([&] { return processor.jobsIdle(); }, timeoutMs);
}

void loadInto (MyPluginProcessor& processor, const juce::File& file, int bars, double bpm, int undoable)
{
    auto toLoad = file;
    processor.loadFile (toLoad, nullptr, undoable, bars, bpm);
}

void set (MyPluginProcessor& processor, int paramIndex, const juce::var& value)
{
    processor.getParam (paramIndex)->setValueFromVar (value, nullptr, false, PluginParameters::ChangeSource::userInterface);
}

void trigger (MyPluginProcessor& processor, int paramIndex)
{
    set (processor, paramIndex, true);
}

} // namespace tessaroon::test
