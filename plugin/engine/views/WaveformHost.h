#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tessaroon
{

/**
    What the waveform views need from the engine that owns them: the audio they may hand out by
    drag and drop, the drag-and-drop folder and output names, and loading a file dropped onto a
    player view. The processor implements it; every call comes from the message thread.
*/
class WaveformHost
{
public:
    /** Audio that a view hands out, cut to its bar length. */
    struct DragSource
    {
        juce::File audio;            ///< the take or loop file to copy from
        int bars = 0;                ///< bar count for the copy's name
        double bpm = -1.0;           ///< tempo for the copy's name; -1 for none
        juce::int64 maxSamples = 0;  ///< the copy holds at most this many samples: the bars at the working tempo
        juce::int64 version = 0;     ///< which audio the file holds: another number once it holds other audio

        bool operator== (const DragSource& other) const noexcept
        {
            return audio == other.audio && bars == other.bars && bpm == other.bpm && maxSamples == other.maxSamples
                   && version == other.version;
        }
    };

    virtual ~WaveformHost() = default;

    /** The take shown by recording view `viewIndex` (0 the running take, 1 the previous one), or
        nothing while that take is still being written or takes go to the player automatically. [message] */
    virtual std::optional<DragSource> getRecordingDragSource (int viewIndex) = 0;

    /** The loop of player slot `slot`, or nothing when the slot holds no player. [message] */
    virtual std::optional<DragSource> getPlayerDragSource (int slot) = 0;

    /** Which root a drag copy's folder lies below. */
    enum class DragAndDropRoot
    {
        workingFolder, ///< the instance's own: its copies go with the instance, each press replaces the last
        chosenFolder   ///< the folder the user chose: a program may use a dropped copy where it lies, so copies stay
    };

    /** A folder for one drag copy, not created yet, and the root it lies below. */
    struct DragAndDropFolder
    {
        juce::File folder;
        DragAndDropRoot root = DragAndDropRoot::chosenFolder; ///< unless said otherwise, a copy stays
    };

    /** A folder, not created yet, below which one drag copy is made. [message] */
    virtual DragAndDropFolder getDragAndDropFolder() = 0;

    /** The output name for audio of `bars` bars at `bpm` in `folder`. [message] */
    virtual juce::File getOutputFile (const juce::File& folder, int bars, bool overwrite, double bpm) const = 0;

    /** Queues loading a file dropped onto player view `slot` into the player, with tempo detection
        and undo. [message] */
    virtual void loadDroppedFile (int slot, const juce::File& file) = 0;

    /** No drag copy could be made; `message` says of what and why. The user hears it. [message] */
    virtual void dragCopyFailed (const juce::String& message) = 0;
};

} // namespace tessaroon
