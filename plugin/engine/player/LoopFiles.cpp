#include "engine/player/LoopFiles.h"

namespace tessaroon
{
namespace
{
    constexpr int streamBufferSize = 32768;

    /** Opens a WAV writer on a temporary file next to target, runs write with it and, when that
        succeeds, moves the file over target. */
    template <typename WriteFunction>
    bool writeThroughTemporary (const juce::File& target, double sampleRate, int numChannels, int bitsPerSample,
                                const juce::StringPairArray& metadata, int qualityOption, WriteFunction&& write)
    {
        if (! target.getParentDirectory().createDirectory())
            return false;

        const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
        // A new name: nothing for the stream to append to.
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile(), streamBufferSize);

        if (stream->failedToOpen())
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (numChannels),
                                 writableWavBitDepth (bitsPerSample), metadata, qualityOption));

        if (writer == nullptr)
            return false;

        stream.release(); // the writer owns it now

        const bool written = write (*writer) && writer->flush();
        writer.reset();

        return written && temporary.overwriteTargetFileWithTemporary();
    }

    bool hasSteppableExtension (const juce::File& file)
    {
        for (const auto* extension : { ".wav", ".mp3", ".flac", ".aiff", ".ogg" })
            if (file.getFileName().endsWithIgnoreCase (extension))
                return true;

        return false;
    }
}

int writableWavBitDepth (int bits) noexcept
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32 ? bits : 24;
}

bool writeWavReplacing (const juce::File& target, const juce::AudioBuffer<float>& buffer, int numSamples, const WavEncoding& encoding)
{
    if (numSamples < 0 || numSamples > buffer.getNumSamples() || buffer.getNumChannels() < 1)
        return false;

    return writeThroughTemporary (target, encoding.sampleRate, buffer.getNumChannels(), encoding.bitsPerSample, encoding.metadata,
                                  encoding.qualityOption, [&] (juce::AudioFormatWriter& writer)
                                  { return writer.writeFromAudioSampleBuffer (buffer, 0, numSamples); });
}

bool writeWavReplacingWith (const juce::File& target, int numChannels, const WavEncoding& encoding,
                            const std::function<bool (juce::AudioFormatWriter&)>& write)
{
    if (numChannels < 1)
        return false;

    return writeThroughTemporary (target, encoding.sampleRate, numChannels, encoding.bitsPerSample, encoding.metadata,
                                  encoding.qualityOption, write);
}

bool copyAudioReplacing (juce::AudioFormatReader& reader, const juce::File& target, juce::int64 numSamples, int qualityOption)
{
    if (numSamples < 0 || reader.numChannels < 1)
        return false;

    return writeThroughTemporary (target, reader.sampleRate, static_cast<int> (reader.numChannels),
                                  static_cast<int> (reader.bitsPerSample), reader.metadataValues, qualityOption,
                                  [&] (juce::AudioFormatWriter& writer)
                                  { return writer.writeFromAudioReader (reader, 0, numSamples); });
}

juce::Array<juce::File> steppableAudioFiles (const juce::File& folder)
{
    juce::Array<juce::File> files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles | juce::File::ignoreHiddenFiles))
        if (hasSteppableExtension (entry.getFile()))
            files.add (entry.getFile());

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareNatural (b.getFileName(), false) < 0; });
    return files;
}

juce::File stepThrough (const juce::Array<juce::File>& files, const juce::File& current, int direction)
{
    const int count = files.size();

    if (count == 0)
        return {};

    const int index = files.indexOf (current);

    if (index < 0)
        return files.getFirst();

    return files[((index + direction) % count + count) % count];
}

juce::String playerFileNameFor (const juce::File& source)
{
    if (source == juce::File() || source.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)))
        return {};

    return source.getFullPathName();
}

} // namespace tessaroon
