#include <engine/files/FolderRemover.h>

#include <gtest/gtest.h>

namespace tessaroon
{

namespace
{
    juce::File removalRoot()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory);
    }

    /** A folder with a file and a sub-folder holding another. */
    juce::File filledFolder (const juce::String& name)
    {
        const auto folder = removalRoot().getChildFile (name);
        EXPECT_TRUE (folder.getChildFile ("inner").createDirectory());
        EXPECT_TRUE (folder.getChildFile ("take.wav").replaceWithText ("audio"));
        EXPECT_TRUE (folder.getChildFile ("inner/undo0.wav").replaceWithText ("audio"));
        return folder;
    }
}

TEST (FolderRemover, freesThePathAtOnceAndRemovesTheContentInTheBackground)
{
    const auto folder = filledFolder ("Tessaroon");

    FolderRemover::remove (folder);
    EXPECT_FALSE (folder.exists());

    // The next instance takes the same path while the old content may still be going.
    ASSERT_TRUE (folder.getChildFile ("recorder0").createDirectory());
    FolderRemover::waitUntilIdle();

    EXPECT_TRUE (folder.getChildFile ("recorder0").isDirectory());
    EXPECT_EQ (removalRoot().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (FolderRemover, removesEveryQueuedFolderAndIgnoresAMissingOne)
{
    for (int i = 0; i < 8; ++i)
        FolderRemover::remove (filledFolder ("Tessaroon" + juce::String (i)));

    FolderRemover::remove (removalRoot().getChildFile ("never made"));
    FolderRemover::waitUntilIdle();

    EXPECT_EQ (removalRoot().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

} // namespace tessaroon
