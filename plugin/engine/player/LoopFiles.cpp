/*
 * Writes WAV files so that a target is replaced only once a complete new file is on disk. Each
 * public writer checks its input, turns the bit depth into one a WAV can be written with, and
 * hands a write step to writeThroughTemporary. That function makes the target's folder, writes a
 * hidden temporary beside the target, closes it, and only then moves it over the target. The file
 * also lists the audio files of a folder in natural name order and steps through them with
 * wrap-around. It also chooses the name to store for a player's source.
 */
#include "engine/player/LoopFiles.h"

namespace tessaroon
{
namespace
{
    /** Writes a WAV with numChannels channels through a temporary file next to target, running
        write on it, and moves it over target once it is whole on disk. */
    template <typename WriteFunction>
    juce::Result writeThroughTemporary (const juce::File& target, int numChannels, const WavEncoding& encoding,
                                        WriteFunction&& write)
    {
        if (const auto folder = PluginParameters::createFolderFor (target); folder.failed())
            return folder;

        // The temporary sits in the target's folder, and juce::TemporaryFile deletes it on scope
        // exit unless it has been moved over the target.
        const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
        CheckedWavWriter writer (temporary.getFile(), numChannels, encoding);
        const bool wrote = write (writer);

        // The writer is closed before the write result is checked, so a close failure is reported
        // first and the temporary is complete before any move.
        if (const auto written = writer.close(); written.failed())
            return written;

        // The audio stopped coming: the temporary goes, target keeps what it held.
        if (! wrote)
            return juce::Result::fail ("the audio for " + target.getFullPathName() + " was not all written");

        // A failed move names both paths, so the leftover temporary can be found.
        if (! temporary.overwriteTargetFileWithTemporary())
            return juce::Result::fail ("cannot move " + temporary.getFile().getFullPathName() + " over "
                                       + target.getFullPathName());

        return juce::Result::ok();
    }

    bool hasSteppableExtension (const juce::File& file)
    {
        // The match is on the end of the name and ignores case, so "Take.WAV" counts but ".aif"
        // does not.
        for (const auto* extension : { ".wav", ".mp3", ".flac", ".aiff", ".ogg" })
            if (file.getFileName().endsWithIgnoreCase (extension))
                return true;

        return false;
    }
}

int writableWavBitDepth (int bits) noexcept
{
    // Any other depth, such as 20 or 0, is written as 24 bits.
    return bits == 8 || bits == 16 || bits == 24 || bits == 32 ? bits : 24;
}

juce::Result writeWavReplacing (const juce::File& target, const juce::AudioBuffer<float>& buffer, int numSamples,
                                const WavEncoding& encoding)
{
    // Zero samples is accepted and writes a WAV with no frames.
    if (numSamples < 0 || numSamples > buffer.getNumSamples() || buffer.getNumChannels() < 1)
        return juce::Result::fail ("no audio to write to " + target.getFullPathName());

    auto supported = encoding;
    supported.bitsPerSample = writableWavBitDepth (encoding.bitsPerSample);
    return writeThroughTemporary (target, buffer.getNumChannels(), supported, [&] (CheckedWavWriter& writer)
                                  { return writer.write (buffer, 0, numSamples); });
}

juce::Result writeWavReplacingWith (const juce::File& target, int numChannels, const WavEncoding& encoding,
                                   const std::function<juce::Result (CheckedWavWriter&)>& write)
{
    if (numChannels < 1)
        return juce::Result::fail ("no audio to write to " + target.getFullPathName());

    auto supported = encoding;
    supported.bitsPerSample = writableWavBitDepth (encoding.bitsPerSample);
    auto produced = juce::Result::ok();
    const auto written = writeThroughTemporary (target, numChannels, supported, [&] (CheckedWavWriter& writer)
    {
        produced = write (writer);
        return produced.wasOk();
    });

    // The write step's own reason outranks the generic "was not all written" message from
    // writeThroughTemporary. When the step succeeds, a failure from closing or moving still comes
    // back through written.
    return produced.failed() ? produced : written;
}

juce::Result copyAudioReplacing (juce::AudioFormatReader& reader, const juce::File& target, juce::int64 numSamples,
                                 int qualityOption)
{
    if (numSamples < 0 || reader.numChannels < 1)
        return juce::Result::fail ("no audio to write to " + target.getFullPathName());

    // The copy keeps the reader's rate and metadata; its bit depth is clamped the same way.
    const WavEncoding encoding { reader.sampleRate, writableWavBitDepth (static_cast<int> (reader.bitsPerSample)),
                                 reader.metadataValues, qualityOption };
    return writeThroughTemporary (target, static_cast<int> (reader.numChannels), encoding, [&] (CheckedWavWriter& writer)
                                  { return writer.writeFrom (reader, 0, numSamples); });
}

juce::Array<juce::File> steppableAudioFiles (const juce::File& folder)
{
    juce::Array<juce::File> files;

    // Only the folder's own entries are listed: sub-folders and hidden files are not included.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles | juce::File::ignoreHiddenFiles))
        if (hasSteppableExtension (entry.getFile()))
            files.add (entry.getFile());

    // Natural, case-insensitive order, so "loop2" comes before "loop10".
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

    // A current file that is not in the list, including an empty File, starts at the first file.
    if (index < 0)
        return files.getFirst();

    // The added count undoes the negative remainder of C++ %: with 3 files, index 0 and direction
    // -1, (-1 + 3) % 3 = 2 selects the last file.
    return files[((index + direction) % count + count) % count];
}

juce::String playerFileNameFor (const juce::File& source)
{
    // An empty File, or one inside the system temporary folder, yields an empty name.
    if (source == juce::File() || source.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)))
        return {};

    return source.getFullPathName();
}

} // namespace tessaroon
