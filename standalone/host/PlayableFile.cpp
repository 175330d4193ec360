/*
 * Decides whether a path can be loaded as audio and builds the line that reports why it cannot.
 * Missing paths, folders and anything that is not a regular file are refused before any stream is
 * opened. Only then is the format manager asked for a reader.
 */
#include "standalone/host/PlayableFile.h"

#include <sys/stat.h>

namespace tessaroon::standalone
{

namespace
{
    const juce::String notAudio { "not an audio file Tessaroon reads (WAV, AIFF, FLAC, Ogg Vorbis, MP3)." };

    /** Whether the path names a regular file, following links. JUCE's existsAsFile answers
        true for anything that is not a folder. */
    bool isRegularFile (const juce::File& file)
    {
        struct stat info {};
        // stat follows symbolic links, so a link to a regular file passes while a FIFO or a device
        // fails.
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }
}

juce::Result checkPlayable (const juce::File& file, juce::AudioFormatManager& formats)
{
    if (! file.exists())
        return juce::Result::fail ("no such file.");

    if (file.isDirectory())
        return juce::Result::fail ("it is a folder.");

    // Comes after the folder check so that folders get their own reason, and before the stream
    // opens so nothing is opened that could block.
    if (! isRegularFile (file))
        return juce::Result::fail ("not a regular file.");

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (! stream->openedOk())
        return juce::Result::fail ("the file cannot be read.");

    // The reader is only probed and then dropped at the end of the function. Its existence alone
    // decides the result.
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    return reader != nullptr ? juce::Result::ok() : juce::Result::fail (notAudio);
}

juce::String cannotPlayMessage (const juce::String& path, const juce::String& reason)
{
    return "Tessaroon: Cannot play \"" + path + "\": " + reason;
}

} // namespace tessaroon::standalone
