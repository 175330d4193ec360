#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace tessaroon::standalone
{

/** Checks that file is an audio file the program can play, without waiting on anything: a FIFO
    or a device is refused before it is opened, since opening one for reading could block.
    The failure's message is the reason as the user reads it ("no such file.", "it is a
    folder.", "not a regular file.", "the file cannot be read.", or that no format reads it).
    [message, job] */
juce::Result checkPlayable (const juce::File& file, juce::AudioFormatManager& formats);

/** The line that tells the user a file cannot be played: Tessaroon: Cannot play "<path>": <reason> */
juce::String cannotPlayMessage (const juce::String& path, const juce::String& reason);

} // namespace tessaroon::standalone
