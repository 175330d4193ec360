/*
 * Writes a WAV through JUCE's writer onto a CheckedFileOutput, then checks the result when it
 * closes. The stream's failures land in record.result and the writer's own in writerResult.
 * getStatus prefers writerResult, and fail fills it only while both are ok, so the first failure
 * is the one that stays. Every accepted write or writeFrom adds to framesWritten. close compares
 * that count, through verify, with the header read back once the writer is gone, and any failure
 * then deletes the file.
 */
#include "engine/files/CheckedWavWriter.h"

namespace tessaroon
{

CheckedWavWriter::CheckedWavWriter (const juce::File& fileToWrite, int channels, const WavEncoding& encoding)
    : file (fileToWrite), numChannels (channels)
{
    auto stream = std::make_unique<PluginParameters::CheckedFileOutput> (file, record);

    // When the stream could not be created the writer stays null, so every write returns false and
    // close only deletes the file.
    if (record.result.failed())
        return;

    // Until the writer is known to exist, the unique_ptr still owns the stream and deletes it when
    // the constructor returns.
    writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), encoding.sampleRate,
                                                          static_cast<unsigned int> (numChannels), encoding.bitsPerSample,
                                                          encoding.metadata, encoding.qualityOption));

    if (writer == nullptr)
        fail ("no " + juce::String (encoding.bitsPerSample) + "-bit WAV writer for " + juce::String (numChannels)
              + " channels");
    else
        stream.release(); // the writer owns it now
}

CheckedWavWriter::~CheckedWavWriter()
{
    close();
}

juce::Result CheckedWavWriter::getStatus() const
{
    return writerResult.failed() ? writerResult : record.result;
}

bool CheckedWavWriter::write (const juce::AudioBuffer<float>& buffer, int startSample, int numFrames)
{
    if (writer == nullptr || getStatus().failed())
        return false;

    if (! writer->writeFromAudioSampleBuffer (buffer, startSample, numFrames))
        return fail ("the WAV writer took no frames");

    // Only frames the writer accepted are counted; this total is what verify expects the header to
    // claim.
    framesWritten += numFrames;
    return true;
}

bool CheckedWavWriter::writeFrom (juce::AudioFormatReader& reader, juce::int64 startSample, juce::int64 numFrames)
{
    if (writer == nullptr || getStatus().failed())
        return false;

    if (! writer->writeFromAudioReader (reader, startSample, numFrames))
        return fail ("the audio to write could not be read");

    framesWritten += numFrames;
    return true;
}

juce::Result CheckedWavWriter::close()
{
    // A second close, such as the destructor's after an explicit one, leaves the file alone and
    // reports the first close's status.
    if (closed)
        return getStatus();

    closed = true;
    // The writer completes the header; deleting its stream syncs, closes and measures the file.
    writer.reset();

    // Reading back only when everything so far succeeded keeps the earlier reason; a failed check
    // becomes writerResult and so the status.
    if (getStatus().wasOk())
        if (const auto checked = verify(); checked.failed())
            writerResult = checked;

    if (getStatus().failed())
        file.deleteFile();

    return getStatus();
}

bool CheckedWavWriter::fail (const juce::String& why)
{
    // A failure of the stream is the better reason: it carries the OS's words.
    if (getStatus().wasOk())
        writerResult = juce::Result::fail (why);

    return false;
}

juce::Result CheckedWavWriter::verify() const
{
    std::unique_ptr<juce::AudioFormatReader> reader;

    if (auto input = file.createInputStream())
        reader.reset (juce::WavAudioFormat().createReaderFor (input.release(), true));

    if (reader == nullptr)
        return juce::Result::fail (file.getFullPathName() + " cannot be read back as WAV");

    // Example: 1000 frames written in 2 channels but a header claiming 998 fails here, and close
    // deletes the file.
    if (reader->lengthInSamples != framesWritten || static_cast<int> (reader->numChannels) != numChannels)
        return juce::Result::fail (file.getFullPathName() + " claims " + juce::String (reader->lengthInSamples)
                                   + " frames of " + juce::String (reader->numChannels) + " channels, not the "
                                   + juce::String (framesWritten) + " of " + juce::String (numChannels) + " written");

    return juce::Result::ok();
}

} // namespace tessaroon
