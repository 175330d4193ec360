#pragma once

#include <juce_core/juce_core.h>

namespace tessaroon
{

/**
    The instance's private folder in the temporary folder: the recorders' takes, the player slots'
    audio, the undo files and the drag-and-drop copies.

    Layout: "DragAndDrop", "player0", "player1", "recorder0", "recorder1" (each recorder folder
    with an empty "recording.wav") and "undos".

    Created on the constructing thread, removed by the destructor; the paths may be read from any
    thread while the object lives.
*/
class WorkingFolder
{
public:
    /** The sub-folder of drag-and-drop copies inside the working folder. */
    static constexpr const char* dragAndDropName = "DragAndDrop";

    /** Picks <temporaryFolder>/"Tessaroon" (or "Tessaroon2", "Tessaroon3" … while a candidate holds
        all of "player0", "player1", "recorder0" and "recorder1", i.e. belongs to a running
        instance), empties it and creates the layout. */
    explicit WorkingFolder (const juce::File& temporaryFolder);
    /** Deletes the folder with everything in it. */
    ~WorkingFolder();

    /** The candidate the constructor picks, without touching anything. */
    static juce::File choose (const juce::File& temporaryFolder);

    const juce::File& getFolder() const noexcept { return folder; }
    /** <folder>/"recorder<index>"/"recording.wav". */
    juce::File recorderFile (int index) const;
    /** <folder>/"player<index>"/"playing.wav". */
    juce::File playerFile (int index) const;
    /** <folder>/"DragAndDrop". */
    juce::File dragAndDropRoot() const;

private:
    void create() const;

    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkingFolder)
};

/**
    Names one folder per drag-and-drop copy: <root>/<local time as %Y_%m_%d_%H_%M_%S>, with "-2",
    "-3" … appended when that name is taken, so two copies within the same second never share a
    folder. The folder is created, and the folder handed out before it by the same source is
    deleted (it is never the new one). One object per view that offers drags. [message]
*/
class DragAndDropFolders
{
public:
    /** A new, created folder below root for the next copy; the previous one is deleted. */
    juce::File next (const juce::File& root, const juce::Time& now);

    /** The folder handed out last, or none. */
    const juce::File& current() const noexcept { return last; }

    /** The root of drag copies: <chosen>/"Tessaroon-DragAndDrop" when a folder is chosen
        (an absolute path), else the working folder's "DragAndDrop". */
    static juce::File rootFor (const juce::String& chosenFolder, const juce::File& workingDragAndDrop);

private:
    juce::File last;
};

} // namespace tessaroon
