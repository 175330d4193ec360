#pragma once

#include "engine/views/WaveformHost.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tessaroon
{

/**
    The WAV copy a waveform view hands out by drag and drop: the start of a take or loop, cut to
    its bar length, named by the host, in a folder of its own below the host's drag-and-drop
    folder (a fresh one for each copy, also two within the same second).

    A press makes the copy, as a drag that follows must find it ready; pressing the same audio
    again (same file and version, bars and tempo, same root) offers the copy already made while
    it is still there as it was written. A copy that no drag took goes when the press ends, so
    presses leave nothing behind. A copy that was dragged out stays where a program may use it:
    in a folder the user chose for good; in the working folder, which goes with the instance
    anyway, until a press offers another. Only ever a file and folder this object made are
    deleted. [message]
*/
class DragCopy
{
public:
    DragCopy() = default;
    /** A copy no drag took leaves with the view. */
    ~DragCopy();

    /** A mouse press: offers the copy of `source` already made, or makes a new one. With no
        source, or when the source cannot be read or the copy cannot be written, none is offered. */
    void update (WaveformHost& host, const std::optional<WaveformHost::DragSource>& source, juce::AudioFormatManager& formats);

    /** The copy offered, or none. */
    juce::File getFile() const { return copy.has_value() ? copy->file : juce::File(); }

    /** A mouse press on the view begins: the next drag may hand out the copy. */
    void pressStarted() noexcept { dragStarted = false; }
    /** What the operating system's drag carries for the copy (see dragItemFor), once per press;
        empty when there is nothing to hand out. The copy is then kept as handed out. */
    juce::String handOut();
    /** Starts the operating system's drag of the copy from `source`, once per press. */
    void startExternalDrag (juce::Component& source);
    /** The press ended: a copy no drag took is deleted. */
    void pressEnded();

private:
    struct Copy
    {
        WaveformHost::DragSource source;
        WaveformHost::DragAndDropFolder place; ///< where it was made: its folder and root
        juce::File file;
        juce::int64 size = 0;    ///< as written, to tell it is still there unchanged
        juce::Time modified;
        bool handedOut = false;  ///< a drag took it
    };

    bool isStillOffered (const WaveformHost::DragSource& source, const juce::File& root) const;
    void letGo();
    std::optional<Copy> make (WaveformHost& host, const WaveformHost::DragSource& source,
                              const WaveformHost::DragAndDropFolder& place, juce::AudioFormatManager& formats);

    std::optional<Copy> copy;
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragCopy)
};

/** What a drag hands to the platform for `file`. An X11 drag carries a text/uri-list, and JUCE
    puts "file://" before a plain path without escaping it, so a space or a "%" in a folder's name
    would reach the drop target as an invalid URI or as another name: there it gets the file's URI,
    percent-encoded, which JUCE passes on unchanged. Elsewhere the path. [any] */
juce::String dragItemFor (const juce::File& file);

} // namespace tessaroon
