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
    /** Deletes the folder with everything in it: its path is free at once, its content is
        removed in the background (FolderRemover). */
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

/** The root of drag-and-drop copies: <chosen>/"Tessaroon-DragAndDrop" when a folder is chosen
    (an absolute path), else the working folder's "DragAndDrop". Any thread. */
juce::File dragAndDropRootFor (const juce::String& chosenFolder, const juce::File& workingDragAndDrop);

} // namespace tessaroon
