#pragma once

#include "engine/files/PrivateFolder.h"

namespace tessaroon
{

/**
    The instance's private folder in the temporary folder: the recorders' takes, the player slots'
    audio, the undo files and the drag-and-drop copies.

    Layout: "DragAndDrop", "player0", "player1", "recorder0", "recorder1" (each recorder folder
    with an empty "recording.wav") and "undos".

    The folder is always one this instance made: another instance's folder, a folder left by a
    process that was killed, or anything else of the same name is skipped and never emptied or
    written into. When no folder can be made, the paths lead below /dev/null, where nothing can be
    created or opened, so that every file operation on them fails and reports itself.

    Created on the constructing thread, removed by the destructor; the paths may be read from any
    thread while the object lives.
*/
class WorkingFolder
{
public:
    /** The sub-folder of drag-and-drop copies inside the working folder. */
    static constexpr const char* dragAndDropName = "DragAndDrop";

    /** Makes a new folder <temporaryFolder>/"Tessaroon" (or "Tessaroon2", "Tessaroon3" … when the
        name is taken, whatever holds it) that only this user may enter, and creates the layout
        in it. */
    explicit WorkingFolder (const juce::File& temporaryFolder);
    /** Deletes the folder with everything in it when this instance made one: its path is free at
        once, its content is removed in the background (FolderRemover). A folder deleted from
        outside meanwhile is only logged: whatever has its path now (another instance's folder)
        is not this instance's to remove. */
    ~WorkingFolder();

    /** Ok when the folder and its layout were made; else why not, with the system's reason. */
    const juce::Result& getStatus() const noexcept { return status; }

    const juce::File& getFolder() const noexcept { return folder; }
    /** <folder>/"recorder<index>"/"recording.wav". */
    juce::File recorderFile (int index) const;
    /** <folder>/"player<index>"/"playing.wav". */
    juce::File playerFile (int index) const;
    /** <folder>/"DragAndDrop". */
    juce::File dragAndDropRoot() const;

private:
    juce::Result createLayout() const;

    juce::File folder;
    FolderHandle made; ///< open on the folder this instance made, to be removed with it
    juce::Result status { juce::Result::ok() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkingFolder)
};

/** The root of drag-and-drop copies: <chosen>/"Tessaroon-DragAndDrop" when a folder is chosen
    (an absolute path), else the working folder's "DragAndDrop". Any thread. */
juce::File dragAndDropRootFor (const juce::String& chosenFolder, const juce::File& workingDragAndDrop);

} // namespace tessaroon
