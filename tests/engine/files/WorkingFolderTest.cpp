#include <engine/processor/MyPluginProcessor.h>
#include <engine/files/FolderRemover.h>
#include <engine/files/WorkingFolder.h>

#include <gtest/gtest.h>

#include <regex>

namespace tessaroon
{

namespace
{
    juce::File temporaryFolder()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory);
    }

    juce::StringArray entriesOf (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getRelativePathFrom (folder));

        names.sort (false);
        return names;
    }
}

TEST (WorkingFolder, hasTheLayoutAndIsRemovedWithTheProcessor)
{
    const auto folder = temporaryFolder().getChildFile ("Tessaroon");
    const auto output = MyPluginProcessor::defaultOutputFolder().getChildFile ("kept.wav");

    {
        MyPluginProcessor processor (true);
        EXPECT_EQ (processor.workingFolder, folder);
        EXPECT_EQ (entriesOf (folder), juce::StringArray ({ "DragAndDrop", "player0", "player1", "recorder0",
                                                            "recorder0/recording.wav", "recorder1",
                                                            "recorder1/recording.wav", "undos" }));
        EXPECT_EQ (folder.getChildFile ("recorder0/recording.wav").getSize(), 0);
        ASSERT_TRUE (output.create());
    }

    EXPECT_FALSE (folder.exists());
    EXPECT_TRUE (output.existsAsFile());
    FolderRemover::waitUntilIdle();
    EXPECT_EQ (temporaryFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "Tessaroon*"), 0);
}

TEST (WorkingFolder, aSecondInstanceGetsItsOwnFolder)
{
    MyPluginProcessor first (true);
    MyPluginProcessor second (true);
    MyPluginProcessor third (true);

    EXPECT_EQ (first.workingFolder.getFileName(), "Tessaroon");
    EXPECT_EQ (second.workingFolder.getFileName(), "Tessaroon2");
    EXPECT_EQ (third.workingFolder.getFileName(), "Tessaroon3");
}

TEST (WorkingFolder, reusesAFolderThatNoInstanceHolds)
{
    const auto folder = temporaryFolder().getChildFile ("Tessaroon");
    ASSERT_TRUE (folder.getChildFile ("player0").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("recorder0").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("leftover.wav").create());

    WorkingFolder working (temporaryFolder());
    EXPECT_EQ (working.getFolder(), folder);
    EXPECT_FALSE (folder.getChildFile ("leftover.wav").exists());
}

TEST (WorkingFolder, skipsAFolderWithAllFourSubFolders)
{
    const auto taken = temporaryFolder().getChildFile ("Tessaroon");

    for (const auto* name : { "player0", "player1", "recorder0", "recorder1" })
        ASSERT_TRUE (taken.getChildFile (name).createDirectory());

    // Any kind of entry counts.
    const auto second = temporaryFolder().getChildFile ("Tessaroon2");
    ASSERT_TRUE (second.createDirectory());

    for (const auto* name : { "player0", "player1", "recorder0", "recorder1" })
        ASSERT_TRUE (second.getChildFile (name).create());

    EXPECT_EQ (WorkingFolder::choose (temporaryFolder()).getFileName(), "Tessaroon3");
}

TEST (DragAndDropFolders, rootIsTheChosenFolderOrTheWorkingFolder)
{
    const auto working = temporaryFolder().getChildFile ("Tessaroon/DragAndDrop");
    EXPECT_EQ (dragAndDropRootFor ("", working), working);
    EXPECT_EQ (dragAndDropRootFor ("not/absolute", working), working);
    EXPECT_EQ (dragAndDropRootFor ("/data/drops", working), juce::File ("/data/drops/Tessaroon-DragAndDrop"));
}

TEST (DragAndDropFolders, processorCopiesGoBelowTheWorkingFolderOrTheChosenOneInAStampedFolder)
{
    using Root = WaveformHost::DragAndDropRoot;

    struct Case
    {
        const char* chosen;
        const char* root; ///< below the working folder when empty
        Root kind;
    };

    for (const auto& c : { Case { "", "", Root::workingFolder }, Case { "not/absolute", "", Root::workingFolder },
                           Case { "/data/drops", "/data/drops/Tessaroon-DragAndDrop", Root::chosenFolder } })
    {
        MyPluginProcessor processor (true);
        processor.dragAndDropFolder = c.chosen;
        const auto place = processor.getDragAndDropFolder();
        const auto root = *c.root != 0 ? juce::File (c.root) : processor.workingFolder.getChildFile ("DragAndDrop");

        EXPECT_FALSE (place.folder.exists()) << "the copy creates its folder itself";
        EXPECT_EQ (place.folder.getParentDirectory(), root) << c.chosen;
        EXPECT_EQ (place.root, c.kind) << c.chosen;
        EXPECT_TRUE (std::regex_match (place.folder.getFileName().toStdString(), std::regex (R"(\d{4}(_\d{2}){5})")))
            << place.folder.getFileName();
    }
}

} // namespace tessaroon
