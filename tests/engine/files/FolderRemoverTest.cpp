#include <engine/files/FolderRemover.h>
#include <engine/files/PrivateFolder.h>

#include "files/EntrySnapshot.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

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

    /** Removes folder as the one who made it: the entry at its path now. */
    juce::Result removeAsMade (const juce::File& folder)
    {
        return FolderRemover::remove (folder, FolderHandle (folder));
    }
}

TEST (FolderRemover, freesThePathAtOnceAndRemovesTheContentInTheBackground)
{
    const auto folder = filledFolder ("Tessaroon");

    EXPECT_TRUE (removeAsMade (folder).wasOk());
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
        EXPECT_TRUE (removeAsMade (filledFolder ("Tessaroon" + juce::String (i))).wasOk());

    EXPECT_TRUE (removeAsMade (removalRoot().getChildFile ("never made")).failed());
    FolderRemover::waitUntilIdle();

    EXPECT_EQ (removalRoot().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (FolderRemover, removesLinksButNotWhatTheyPointAt)
{
    // A link in the working folder (a loop dragged there as a link, say) must not take the
    // user's folder with it.
    const auto users = removalRoot().getChildFile ("users");
    ASSERT_TRUE (users.createDirectory());
    ASSERT_TRUE (users.getChildFile ("keep.wav").replaceWithText ("audio"));
    const auto folder = filledFolder ("Tessaroon");
    ASSERT_EQ (::symlink (users.getFullPathName().toRawUTF8(), folder.getChildFile ("inner/link").getFullPathName().toRawUTF8()), 0);

    EXPECT_TRUE (removeAsMade (folder).wasOk());
    FolderRemover::waitUntilIdle();

    EXPECT_EQ (removalRoot().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (users.getChildFile ("keep.wav").loadFileAsString(), "audio");
}

TEST (FolderRemover, neverLandsOnAnEntryAlreadyAtTheAsideName)
{
    // What may stand at the aside name: another removal's folder, emptied but not yet gone (a
    // rename onto it would replace it), a file, links.
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File& aside)> make;
    };

    const Case cases[] {
        { "an emptied folder", [] (const juce::File& aside) { return aside.createDirectory().wasOk(); } },
        { "a folder being removed", [] (const juce::File& aside) {
              return aside.getChildFile ("inner").createDirectory().wasOk() && aside.getChildFile ("take.wav").replaceWithText ("going"); } },
        { "a file", [] (const juce::File& aside) { return aside.replaceWithText ("kept"); } },
        { "a link to nowhere", [] (const juce::File& aside) {
              return ::symlink ("nowhere", aside.getFullPathName().toRawUTF8()) == 0; } },
        { "a link to an empty folder", [] (const juce::File& aside) {
              const auto target = aside.getSiblingFile ("empty");
              return target.createDirectory().wasOk()
                  && ::symlink (target.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0; } },
    };

    for (const auto& c : cases)
    {
        const auto parent = removalRoot().getChildFile (c.what);
        ASSERT_TRUE (parent.createDirectory());
        ASSERT_TRUE (c.make (parent.getChildFile ("Tessaroon-removed"))) << c.what;
        const auto before = test::snapshotOf (parent);

        const auto folder = parent.getChildFile ("Tessaroon");
        EXPECT_TRUE (folder.getChildFile ("inner").createDirectory());
        EXPECT_TRUE (folder.getChildFile ("take.wav").replaceWithText ("audio"));

        EXPECT_TRUE (removeAsMade (folder).wasOk());
        EXPECT_FALSE (test::entryExists (folder)) << c.what;
        FolderRemover::waitUntilIdle();

        EXPECT_EQ (test::snapshotOf (parent), before) << c.what;
    }
}

} // namespace tessaroon
