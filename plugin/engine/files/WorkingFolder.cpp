/*
 * Makes this instance's private working folder, fills it with its fixed layout, and removes it
 * when the object goes. The constructor claims a folder through makePrivateFolder and keeps its
 * handle. Only when that handle is open does it build the layout, and only then does the
 * destructor hand the folder to FolderRemover. Every path accessor is built from folder, so a
 * failed claim sends them all below /dev/null. dragAndDropRootFor chooses between a user-chosen
 * folder and the working folder's own drag-and-drop folder.
 */
#include "engine/files/WorkingFolder.h"

#include "engine/files/FolderRemover.h"
#include "engine/files/PrivateFolder.h"

namespace tessaroon
{

namespace
{
    juce::Result withPath (const juce::File& file, const juce::Result& created)
    {
        if (created.wasOk())
            return created;

        // Prefixes the failing path, giving "cannot create <path>: <system reason>"; a success is
        // passed through unchanged.
        return juce::Result::fail ("cannot create " + file.getFullPathName() + ": " + created.getErrorMessage());
    }
}

WorkingFolder::WorkingFolder (const juce::File& temporaryFolder)
{
    auto claimed = makePrivateFolder (temporaryFolder, "Tessaroon");
    made = std::move (claimed.handle);
    folder = made.isOpen() ? claimed.folder : juce::File ("/dev/null").getChildFile ("Tessaroon");
    // A claim that succeeds but whose layout fails reports the layout's error; a failed claim
    // keeps the claim's own reason.
    status = made.isOpen() ? createLayout() : claimed.result;
}

WorkingFolder::~WorkingFolder()
{
    if (! made.isOpen())
        return;

    if (const auto removed = FolderRemover::remove (folder, made); removed.failed())
        juce::Logger::writeToLog ("Working folder: " + removed.getErrorMessage());
}

juce::Result WorkingFolder::createLayout() const
{
    // The sub-folders come first because the two recorder files below are created inside recorder0
    // and recorder1.
    for (const auto* name : { dragAndDropName, "player0", "player1", "recorder0", "recorder1", "undos" })
    {
        const auto sub = folder.getChildFile (name);

        if (const auto created = withPath (sub, sub.createDirectory()); created.failed())
            return created;
    }

    // Each recorder gets its empty recording.wav; the first failure stops the layout and is what
    // getStatus reports.
    for (int i = 0; i < 2; ++i)
        if (const auto created = withPath (recorderFile (i), recorderFile (i).create()); created.failed())
            return created;

    return juce::Result::ok();
}

juce::File WorkingFolder::recorderFile (int index) const
{
    return folder.getChildFile ("recorder" + juce::String (index)).getChildFile ("recording.wav");
}

juce::File WorkingFolder::playerFile (int index) const
{
    return folder.getChildFile ("player" + juce::String (index)).getChildFile ("playing.wav");
}

juce::File WorkingFolder::dragAndDropRoot() const
{
    return folder.getChildFile (dragAndDropName);
}

//==============================================================================
juce::File dragAndDropRootFor (const juce::String& chosenFolder, const juce::File& workingDragAndDrop)
{
    const auto text = chosenFolder.trim();

    // Blank or relative text falls back to the working folder; because of the trim, "  /x  "
    // becomes /x/Tessaroon-DragAndDrop.
    if (text.isEmpty() || ! juce::File::isAbsolutePath (text))
        return workingDragAndDrop;

    return juce::File (text).getChildFile ("Tessaroon-DragAndDrop");
}

} // namespace tessaroon
