#pragma once

#include "engine/views/WaveformHost.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tessaroon
{

/**
    The WAV copy a waveform view hands out by drag and drop: the start of a take or loop, cut to
    its bar length, named by the host, in a folder of its own below the host's drag-and-drop
    folder. Each copy gets a fresh folder, also two within the same second. A copy in the working
    folder lasts until the next one: making that deletes its folder, and only ever a folder this
    object created. A copy in a folder the user chose stays, since the program it was dropped on
    may use it where it lies. [message]
*/
class DragCopy
{
public:
    DragCopy() = default;

    /** Replaces the copy by one of `source`. With no source, or when the source cannot be read or
        the copy cannot be written, no copy is offered. */
    void update (WaveformHost& host, const std::optional<WaveformHost::DragSource>& source, juce::AudioFormatManager& formats);

    /** The copy, or none. */
    juce::File getFile() const { return file; }

    /** A mouse press on the view: the next drag may start a drag of the copy. */
    void pressStarted() noexcept { dragStarted = false; }
    /** Starts the operating system's drag of the copy from `source`, once per press. */
    void startExternalDrag (juce::Component& source);

private:
    void deletePreviousFolder (const juce::File& keep);

    juce::File folder; // created by this object for the latest copy in the working folder
    juce::File file;
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragCopy)
};

/** What a drag hands to the platform for `file`. An X11 drag carries a text/uri-list, and JUCE
    puts "file://" before a plain path without escaping it, so a space or a "%" in a folder's name
    would reach the drop target as an invalid URI or as another name: there it gets the file's URI,
    percent-encoded, which JUCE passes on unchanged. Elsewhere the path. [any] */
juce::String dragItemFor (const juce::File& file);

} // namespace tessaroon
