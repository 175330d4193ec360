#include "engine/files/WorkingFolder.h"

#include "engine/files/FolderRemover.h"

namespace tessaroon
{

namespace
{
    const juce::StringArray instanceMarkers { "player0", "player1", "recorder0", "recorder1" };

    bool belongsToRunningInstance (const juce::File& candidate)
    {
        for (const auto& marker : instanceMarkers)
            if (! candidate.getChildFile (marker).exists())
                return false;

        return true;
    }
}

WorkingFolder::WorkingFolder (const juce::File& temporaryFolder) : folder (choose (temporaryFolder))
{
    create();
}

WorkingFolder::~WorkingFolder()
{
    FolderRemover::remove (folder);
}

juce::File WorkingFolder::choose (const juce::File& temporaryFolder)
{
    auto candidate = temporaryFolder.getChildFile ("Tessaroon");

    for (int n = 2; belongsToRunningInstance (candidate); ++n)
        candidate = temporaryFolder.getChildFile ("Tessaroon" + juce::String (n));

    return candidate;
}

void WorkingFolder::create() const
{
    folder.deleteRecursively();
    folder.createDirectory();

    for (const auto* name : { dragAndDropName, "player0", "player1", "recorder0", "recorder1", "undos" })
        folder.getChildFile (name).createDirectory();

    for (int i = 0; i < 2; ++i)
        recorderFile (i).create();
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

    if (text.isEmpty() || ! juce::File::isAbsolutePath (text))
        return workingDragAndDrop;

    return juce::File (text).getChildFile ("Tessaroon-DragAndDrop");
}

} // namespace tessaroon
