#pragma once

#include <CheckedFileOutput.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tessaroon
{

/** What a WAV is written with. */
struct WavEncoding
{
    double sampleRate = 44100.0;
    int bitsPerSample = 24;
    juce::StringPairArray metadata;
    int qualityOption = 0;
};

/**
    A WAV file whose every byte is accounted for: JUCE's WAV writer on a CheckedFileOutput.

    close() completes the header and checks the file on disk: every write done and synced, the
    file as long as what was written, and its header claiming exactly the frames written. A file
    that fails any of it is deleted, so nothing damaged stays under its name; the reason, with
    the OS's own words where it has some, is the result.

    Threads: one thread at a time [job, writer; never audio].
*/
class CheckedWavWriter
{
public:
    /** Creates file, replacing what it held, with numChannels channels. A file or writer that
        cannot be created fails the status at once. */
    CheckedWavWriter (const juce::File& file, int numChannels, const WavEncoding& encoding);

    /** Closes the file as close() does, unless that was done. */
    ~CheckedWavWriter();

    /** Ok while every frame so far is on its way to disk; else the first failure. */
    juce::Result getStatus() const;

    /** Appends frames [startSample, startSample + numFrames) of buffer's first channels. */
    bool write (const juce::AudioBuffer<float>& buffer, int startSample, int numFrames);

    /** Appends numFrames frames that reader gives from startSample on. */
    bool writeFrom (juce::AudioFormatReader& reader, juce::int64 startSample, juce::int64 numFrames);

    /** Frames appended so far. */
    juce::int64 getFramesWritten() const noexcept { return framesWritten; }

    /** Completes the header, syncs and closes the file and checks it; a failed file is deleted.
        Later calls return the same result. */
    juce::Result close();

private:
    bool fail (const juce::String& why);
    juce::Result verify() const;

    juce::File file;
    int numChannels;
    PluginParameters::CheckedFileOutput::Record record; // outlives the stream, which the writer deletes
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::Result writerResult = juce::Result::ok(); // failures the stream does not see
    juce::int64 framesWritten = 0;
    bool closed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckedWavWriter)
};

} // namespace tessaroon
