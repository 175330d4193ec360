/*
 * Tests the private working folder each instance gets: its layout of DragAndDrop, player, recorder
 * and undos entries, mode 0700, and names that are unique within the parent. The first is the base
 * name and later ones carry 2, 3 and so on. The folder is handed to FolderRemover when its owner
 * goes. Helpers start and end instanceCount folders on threads released together to force races
 * over names. Snapshots of the parent taken before and after show any touch to entries that are
 * not the instance's own. Further cases cover outside deletion, a parent where nothing can be
 * made, and drag-and-drop copy locations.
 */
#include <engine/processor/MyPluginProcessor.h>
#include <engine/files/FolderRemover.h>
#include <engine/files/PrivateFolder.h>
#include <engine/files/WorkingFolder.h>

#include "files/EntrySnapshot.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <regex>
#include <set>

namespace tessaroon
{

namespace
{
    juce::File temporaryFolder()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory);
    }

    // entriesBelow output is sorted and comma-joined. A fresh folder has empty recording.wav files
    // but no playing.wav; that appears only once playerFile (0) is written.
    const juce::String workingLayout { "DragAndDrop, player0, player1, recorder0, recorder0/recording.wav, recorder1, "
                                       "recorder1/recording.wav, undos" };
    const juce::String workingLayoutWithAudio { "DragAndDrop, player0, player0/playing.wav, player1, recorder0, "
                                                "recorder0/recording.wav, recorder1, recorder1/recording.wav, undos" };
    constexpr int instanceCount = 8;

    /** The snapshot of parent without the entry name and what it holds. */
    juce::String snapshotWithout (const juce::File& parent, const juce::String& name)
    {
        auto lines = juce::StringArray::fromLines (test::snapshotOf (parent));
        // Lines are relative to parent, so the folder's own line starts with 'name:' and its
        // contents' lines with 'name/'; both kinds are dropped.
        lines.strings.removeIf ([&] (const juce::String& line) { return line.startsWith (name + ":") || line.startsWith (name + "/"); });
        return lines.joinIntoString ("\n");
    }

    int folderModeOf (const juce::File& folder)
    {
        struct stat info {};
        // Gives only the permission bits, or -1 when nothing is at the path. lstat keeps a link
        // from reporting its target's mode.
        return ::lstat (folder.getFullPathName().toRawUTF8(), &info) == 0 ? static_cast<int> (info.st_mode & 07777) : -1;
    }

    juce::String ownAudio (int instance)
    {
        return "audio of instance " + juce::String (instance);
    }

    void expectOwnAudio (const WorkingFolder& working, int instance)
    {
        // The instance's folder must hold both files, and each must contain this instance's own
        // text, not another's.
        EXPECT_EQ (test::entriesBelow (working.getFolder()), workingLayoutWithAudio) << working.getFolder().getFullPathName();
        EXPECT_EQ (working.recorderFile (0).loadFileAsString(), ownAudio (instance));
        EXPECT_EQ (working.playerFile (0).loadFileAsString(), ownAudio (instance));
    }

    /** Runs job (index) on instanceCount threads released at the same moment; false when they
        did not all end within a minute. */
    bool runAtOnce (const std::function<void (int)>& job)
    {
        std::atomic<int> waiting { 0 };
        std::atomic<bool> go { false };
        std::vector<std::future<void>> threads;

        for (int i = 0; i < instanceCount; ++i)
            threads.push_back (std::async (std::launch::async, [&, i]
            {
                // Each thread counts itself in and spins until go, so no job starts before every
                // thread exists.
                ++waiting;

                while (! go.load())
                    std::this_thread::yield();

                job (i);
            }));

        // The main thread waits until all threads are ready, then releases them together.
        while (waiting.load() < instanceCount)
            std::this_thread::yield();

        go = true;
        bool ended = true;

        for (auto& thread : threads)
            ended = thread.wait_for (std::chrono::seconds (60)) == std::future_status::ready && ended;

        return ended;
    }

    /** instanceCount working folders started at the same moment in parent, each holding its own
        take and loop. */
    std::vector<std::unique_ptr<WorkingFolder>> startAtOnce (const juce::File& parent)
    {
        std::vector<std::unique_ptr<WorkingFolder>> instances (instanceCount);

        const bool ended = runAtOnce ([&] (int i)
        {
            // Each thread writes only its own slot of a vector sized in advance, so the vector is
            // never resized while the threads run.
            auto& working = instances[static_cast<size_t> (i)];
            working = std::make_unique<WorkingFolder> (parent);
            // Distinct text per instance lets a later check spot one instance's files landing in
            // another's folder.
            working->recorderFile (0).replaceWithText (ownAudio (i));
            working->playerFile (0).replaceWithText (ownAudio (i));
        });

        EXPECT_TRUE (ended) << "the instances did not start within a minute";
        return instances;
    }

    void endAtOnce (std::vector<std::unique_ptr<WorkingFolder>>& instances)
    {
        EXPECT_TRUE (runAtOnce ([&] (int i) { instances[static_cast<size_t> (i)].reset(); }))
            << "the instances did not end within a minute";
    }
}

TEST (WorkingFolder, hasTheLayoutAndIsRemovedWithTheProcessor)
{
    const auto folder = temporaryFolder().getChildFile ("Tessaroon");
    // A file in the default output folder must outlive the processor; only the working folder
    // goes.
    const auto output = MyPluginProcessor::defaultOutputFolder().getChildFile ("kept.wav");

    {
        MyPluginProcessor processor (true);
        // The processor's folder is the base name directly in the temporary folder, with the full
        // layout and an empty recording file.
        EXPECT_EQ (processor.workingFolder, folder);
        EXPECT_EQ (test::entriesBelow (folder), workingLayout);
        EXPECT_EQ (folder.getChildFile ("recorder0/recording.wav").getSize(), 0);
        ASSERT_TRUE (output.create());
    }

    // The path is free as soon as the processor is destroyed, though the old content may still be
    // removed in the background until waitUntilIdle.
    EXPECT_FALSE (folder.exists());
    EXPECT_TRUE (output.existsAsFile());
    FolderRemover::waitUntilIdle();
    // The wildcard also matches names that start with the base name and carry a suffix, so an
    // aside entry left by removal would be counted.
    EXPECT_EQ (temporaryFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "Tessaroon*"), 0);
}

TEST (WorkingFolder, aSecondInstanceGetsItsOwnFolder)
{
    MyPluginProcessor first (true);
    MyPluginProcessor second (true);
    MyPluginProcessor third (true);

    // The names follow creation order while the earlier instances are still alive: the base name,
    // then with 2, then with 3.
    EXPECT_EQ (first.workingFolder.getFileName(), "Tessaroon");
    EXPECT_EQ (second.workingFolder.getFileName(), "Tessaroon2");
    EXPECT_EQ (third.workingFolder.getFileName(), "Tessaroon3");
}

TEST (WorkingFolder, eightInstancesStartedAtOnceGetEightPrivateFoldersAndOneGoingLeavesTheOthersWhole)
{
    // Rounds, as instances meeting on one name depends on how the threads are scheduled.
    for (int round = 0; round < 5; ++round)
    {
        const auto parent = temporaryFolder().getChildFile ("round " + juce::String (round));
        ASSERT_TRUE (parent.createDirectory());

        auto instances = startAtOnce (parent);
        // The eight instances must get the base name and the base name with 2 to 8, with no gap or
        // repeat whatever the scheduling.
        std::set<juce::String> names, expectedNames { "Tessaroon" };

        for (int n = 2; n <= instanceCount; ++n)
            expectedNames.insert ("Tessaroon" + juce::String (n));

        for (int i = 0; i < instanceCount; ++i)
        {
            // ASSERT_NE ends the test if a thread did not create its instance before the timeout.
            ASSERT_NE (instances[static_cast<size_t> (i)], nullptr);
            const auto& working = *instances[static_cast<size_t> (i)];
            const auto folder = working.getFolder();
            names.insert (folder.getFileName());
            EXPECT_TRUE (working.getStatus().wasOk()) << working.getStatus().getErrorMessage();
            EXPECT_EQ (folder.getParentDirectory(), parent);
            // 0700 means only the owner may read, write or enter the folder.
            EXPECT_EQ (folderModeOf (folder), 0700) << folder.getFullPathName();
            EXPECT_EQ (test::entriesBelow (folder), workingLayoutWithAudio) << folder.getFullPathName();
        }

        EXPECT_EQ (names, expectedNames) << "round " << round;

        // One goes and its folder is removed in the background; the others keep every file.
        instances.front().reset();
        FolderRemover::waitUntilIdle();

        for (int i = 1; i < instanceCount; ++i)
            expectOwnAudio (*instances[static_cast<size_t> (i)], i);

        // Seven entries means the removed folder left nothing behind, no aside name or partial
        // folder.
        EXPECT_EQ (parent.getNumberOfChildFiles (juce::File::findFilesAndDirectories), instanceCount - 1);

        // The rest go at once.
        endAtOnce (instances);
        FolderRemover::waitUntilIdle();
        // An empty snapshot means every folder and anything set aside during removal is gone.
        EXPECT_EQ (test::snapshotOf (parent), "") << "round " << round;
    }
}

TEST (WorkingFolder, instancesComingAndGoingAtOnceKeepTheirFilesToTheEnd)
{
    // Each thread starts an instance, writes, checks and ends it, again and again: the folders'
    // names come round while earlier ones with the same name are still being removed.
    const auto parent = temporaryFolder();
    std::atomic<int> failures { 0 };

    // t is the thread index. Combining it with the loop count makes every take's text distinct.
    const bool ended = runAtOnce ([&] (int t)
    {
        for (int i = 0; i < 25; ++i)
        {
            // Each pass makes and destroys a folder, so names are freed and reused while earlier
            // removals of the same names may still be running.
            WorkingFolder working (parent);
            const auto text = "take " + juce::String (t) + "." + juce::String (i);

            if (! working.getStatus().wasOk() || ! working.recorderFile (0).replaceWithText (text)
                || ! working.playerFile (1).replaceWithText (text))
            {
                ++failures;
                continue;
            }

            // Yielding gives other threads time to claim or remove folders before the contents are
            // read back.
            juce::Thread::yield();

            // Text changed by another thread, or a folder with other permissions, counts as a
            // failure. failures is atomic because every thread adds to it.
            if (working.recorderFile (0).loadFileAsString() != text || working.playerFile (1).loadFileAsString() != text
                || folderModeOf (working.getFolder()) != 0700)
                ++failures;
        }
    });

    ASSERT_TRUE (ended) << "the instances did not end within a minute";
    EXPECT_EQ (failures.load(), 0);
    FolderRemover::waitUntilIdle();
    EXPECT_EQ (test::snapshotOf (parent), "");
}

TEST (WorkingFolder, anEntryOfItsNameIsNeverEmptiedAdoptedOrWrittenInto)
{
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File& taken)> make;
    };

    // Builds a folder with the given subfolders and a recorder0/recording.wav holding another's
    // take; any failed step makes the case unusable.
    const auto withEntries = [] (const juce::File& taken, std::initializer_list<const char*> folders)
    {
        bool made = taken.createDirectory().wasOk();

        for (const auto* name : folders)
            made = made && taken.getChildFile (name).createDirectory().wasOk();

        return made && taken.getChildFile ("recorder0/recording.wav").replaceWithText ("their take");
    };

    const Case cases[] {
        { "a running instance's folder", [&] (const juce::File& taken) {
              return withEntries (taken, { "DragAndDrop", "player0", "player1", "recorder0", "recorder1", "undos" }); } },
        { "a folder with player0 and recorder0 only", [&] (const juce::File& taken) {
              return withEntries (taken, { "player0", "recorder0" }) && taken.getChildFile ("leftover.wav").create().wasOk(); } },
        { "a folder of something else", [&] (const juce::File& taken) {
              return taken.createDirectory().wasOk() && taken.getChildFile ("notes.txt").replaceWithText ("kept"); } },
        { "an empty folder", [] (const juce::File& taken) { return taken.createDirectory().wasOk(); } },
        { "a plain file", [] (const juce::File& taken) { return taken.replaceWithText ("not a folder"); } },
        { "a link to a folder elsewhere", [&] (const juce::File& taken) {
              const auto elsewhere = taken.getSiblingFile ("elsewhere");
              return withEntries (elsewhere, { "recorder0" })
                  && ::symlink (elsewhere.getFullPathName().toRawUTF8(), taken.getFullPathName().toRawUTF8()) == 0; } },
        { "a link to nowhere", [] (const juce::File& taken) {
              return ::symlink ("nowhere", taken.getFullPathName().toRawUTF8()) == 0; } },
        { "another user's folder", [&] (const juce::File& taken) {
              // chown to another user needs root, so without root make returns false and the case
              // is skipped below.
              return ::geteuid() == 0 && withEntries (taken, { "player0", "recorder0" })
                  && ::chown (taken.getFullPathName().toRawUTF8(), 4321, 4321) == 0; } },
    };

    for (const auto& c : cases)
    {
        const auto parent = temporaryFolder().getChildFile (c.what);
        ASSERT_TRUE (parent.createDirectory());

        if (! c.make (parent.getChildFile ("Tessaroon")))
        {
            // Only the another-user case may fail to set up; any other failure is reported as an
            // error.
            EXPECT_EQ (juce::String (c.what), "another user's folder") << "could not set up " << c.what;
            continue; // giving a folder to another user needs root
        }

        const auto before = test::snapshotOf (parent);
        {
            WorkingFolder working (parent);
            // Whatever stands at the base name, the instance takes the next name instead of
            // reusing, emptying or writing into that entry.
            EXPECT_EQ (working.getFolder(), parent.getChildFile ("Tessaroon2")) << c.what;
            EXPECT_TRUE (working.getStatus().wasOk()) << c.what;
            EXPECT_EQ (test::entriesBelow (working.getFolder()), workingLayout) << c.what;
            // Apart from the new folder, nothing in parent changed, including dangling links and
            // link targets.
            EXPECT_EQ (snapshotWithout (parent, "Tessaroon2"), before) << c.what;
        }

        FolderRemover::waitUntilIdle();
        // After the instance closes and its removal ends, parent is exactly as before: its own
        // folder went and the other entry stayed.
        EXPECT_EQ (test::snapshotOf (parent), before) << c.what;
    }
}

TEST (WorkingFolder, aFolderDeletedFromOutsideTakesNothingWithItWhenItsInstanceCloses)
{
    // Instance A's folder is deleted from outside (a cleaner of the temporary folder, the user);
    // what stands at its path when A closes is not A's to remove.
    struct Case
    {
        const char* what;
        std::function<void (const juce::File& gone)> after; ///< what happens once A's folder is deleted
        const char* logged;
    };

    // second is declared outside the cases so the first case's instance stays alive for the checks
    // after first closes. It is reset at the end of every pass.
    std::unique_ptr<WorkingFolder> second;
    const Case cases[] {
        { "another instance started later gets its name", [&] (const juce::File& gone) {
              // With the first folder deleted, a new instance takes the freed base name, which is
              // the same path as gone.
              second = std::make_unique<WorkingFolder> (gone.getParentDirectory());
              EXPECT_EQ (second->getFolder(), gone);
              second->recorderFile (0).replaceWithText (ownAudio (2));
              second->playerFile (0).replaceWithText (ownAudio (2)); },
          " was gone and something else has its name now: nothing was removed" },
        { "the user's own folder of that name", [] (const juce::File& gone) {
              EXPECT_TRUE (gone.createDirectory() && gone.getChildFile ("notes.txt").replaceWithText ("kept")); },
          " was gone and something else has its name now: nothing was removed" },
        { "a link to elsewhere", [] (const juce::File& gone) {
              const auto elsewhere = gone.getSiblingFile ("elsewhere");
              EXPECT_TRUE (elsewhere.createDirectory() && elsewhere.getChildFile ("take.wav").replaceWithText ("kept"));
              EXPECT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), gone.getFullPathName().toRawUTF8()), 0); },
          " was gone and something else has its name now: nothing was removed" },
        { "nothing", [] (const juce::File&) {}, " was gone: nothing was removed" },
    };

    for (const auto& c : cases)
    {
        const auto parent = temporaryFolder().getChildFile (c.what);
        ASSERT_TRUE (parent.createDirectory());

        // first writes a take before its folder is deleted from outside.
        auto first = std::make_unique<WorkingFolder> (parent);
        const auto gone = first->getFolder();
        first->recorderFile (0).replaceWithText (ownAudio (1));
        ASSERT_TRUE (gone.deleteRecursively());
        c.after (gone);

        // The snapshot is taken after the deletion and replacement, so it records what now stands
        // at the name, which closing first must leave untouched.
        const auto before = test::snapshotOf (parent);
        test::CapturingLogger logger;
        first.reset();
        FolderRemover::waitUntilIdle();

        EXPECT_EQ (test::snapshotOf (parent), before) << c.what;
        // Exactly one log line is expected. It names the path and says whether something else had
        // taken it.
        EXPECT_EQ (logger.messages, juce::StringArray ("Working folder: " + gone.getFullPathName() + c.logged)) << c.what;

        // Only the first case sets second, and its files must still be its own.
        if (second != nullptr)
            expectOwnAudio (*second, 2);

        second.reset();
    }
}

TEST (WorkingFolder, whenNoFolderCanBeMadeTheInstanceWorksNowhereAndSaysWhy)
{
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File& parent)> make;
        const char* reason;
    };

    // reason is matched as a substring of the status message: errno text for the file-system
    // cases, and a phrase for the case where every name is taken.
    const Case cases[] {
        { "the temporary folder is a file", [] (const juce::File& parent) { return parent.replaceWithText ("x"); },
          "Not a directory" },
        { "the temporary folder is missing", [] (const juce::File&) { return true; }, "No such file or directory" },
        { "every name is taken", [] (const juce::File& parent) {
              // A file at the base name and folders at every numbered name up to
              // privateFolderNameLimit leave no name free.
              bool made = parent.createDirectory().wasOk() && parent.getChildFile ("Tessaroon").replaceWithText ("x");

              for (int n = 2; made && n <= privateFolderNameLimit; ++n)
                  made = parent.getChildFile ("Tessaroon" + juce::String (n)).createDirectory().wasOk();

              return made; },
          "are all taken" },
        { "the temporary folder is read-only", [] (const juce::File& parent) {
              // Mode 0500 lets the owner enter and read but not create entries. Root ignores it,
              // so under root make returns false and the case is skipped.
              return ::geteuid() != 0 && parent.createDirectory().wasOk() && ::chmod (parent.getFullPathName().toRawUTF8(), 0500) == 0; },
          "Permission denied" },
    };

    for (const auto& c : cases)
    {
        // parent lies one level below a folder of its own, so a missing parent or a parent that is
        // a file can be set up and the outer folder snapshotted.
        const auto parent = temporaryFolder().getChildFile (c.what).getChildFile ("tmp");

        if (! parent.getParentDirectory().createDirectory() || ! c.make (parent))
        {
            EXPECT_EQ (juce::String (c.what), "the temporary folder is read-only") << "could not set up " << c.what;
            continue; // root writes into any folder
        }

        const auto before = test::snapshotOf (parent.getParentDirectory());
        {
            WorkingFolder working (parent);
            EXPECT_TRUE (working.getStatus().failed()) << c.what;
            EXPECT_TRUE (working.getStatus().getErrorMessage().contains (c.reason)) << working.getStatus().getErrorMessage();
            // The folder given back must lie outside parent, so nothing gets made there.
            EXPECT_FALSE (working.getFolder().isAChildOf (parent)) << c.what;

            // File work there fails.
            EXPECT_TRUE (working.recorderFile (0).create().failed()) << c.what;
            EXPECT_TRUE (working.dragAndDropRoot().createDirectory().failed()) << c.what;
            EXPECT_TRUE (juce::FileOutputStream (working.playerFile (1)).failedToOpen()) << c.what;
        }

        FolderRemover::waitUntilIdle();
        EXPECT_EQ (test::snapshotOf (parent.getParentDirectory()), before) << c.what;
        ::chmod (parent.getFullPathName().toRawUTF8(), 0700);
    }
}

TEST (WorkingFolder, aProcessorWithoutAWorkingFolderStartsAndSaysWhy)
{
    // TMPDIR is then pointed at this file, so the processor tries to create its folder inside a
    // file.
    const auto notAFolder = temporaryFolder().getChildFile ("not a folder");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    ::setenv ("TMPDIR", notAFolder.getFullPathName().toRawUTF8(), 1);

    test::CapturingLogger logger;
    MyPluginProcessor processor (true);
    // The same text must appear both as the processor's latest notice and in the log.
    const juce::String why ("Working folder not ready: cannot create " + notAFolder.getChildFile ("Tessaroon").getFullPathName()
                            + ": Not a directory");

    EXPECT_EQ (processor.getLatestNotice().text, why);
    EXPECT_TRUE (logger.messages.contains (why)) << logger.messages.joinIntoString ("\n");
    EXPECT_FALSE (processor.workingFolder.exists());
    EXPECT_FALSE (processor.workingFolder.isAChildOf (notAFolder));
}

// A chosen absolute folder gets a fixed subfolder inside it, while empty or relative text means
// the working folder's DragAndDrop.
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

    // The first two cases fall back to the working folder; the third uses the chosen one. The
    // roots match those dragAndDropRootFor gives above.
    for (const auto& c : { Case { "", "", Root::workingFolder }, Case { "not/absolute", "", Root::workingFolder },
                           Case { "/data/drops", "/data/drops/Tessaroon-DragAndDrop", Root::chosenFolder } })
    {
        MyPluginProcessor processor (true);
        processor.dragAndDropFolder = c.chosen;
        const auto place = processor.getDragAndDropFolder();
        // An empty root string stands for the working folder's DragAndDrop.
        const auto root = *c.root != 0 ? juce::File (c.root) : processor.workingFolder.getChildFile ("DragAndDrop");

        EXPECT_FALSE (place.folder.exists()) << "the copy creates its folder itself";
        EXPECT_EQ (place.folder.getParentDirectory(), root) << c.chosen;
        EXPECT_EQ (place.root, c.kind) << c.chosen;
        // Each copy gets its own folder named with four digits followed by five groups of an
        // underscore and two digits.
        EXPECT_TRUE (std::regex_match (place.folder.getFileName().toStdString(), std::regex (R"(\d{4}(_\d{2}){5})")))
            << place.folder.getFileName();
    }
}

} // namespace tessaroon
