#include "FileSizeLimit.h"
#include "TakeRig.h"
#include "WriterGate.h"

#include <engine/processor/StopRecorder.h>
#include <engine/files/OutputNaming.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace tessaroon::test;

namespace tessaroon
{

namespace
{
    /** Cuts of the file of a one-bar take as TakeRig records it: two channels of 32-bit float. */
    std::vector<FileCut> oneBarTakeCuts()
    {
        const auto header = wavHeaderBytes (2, 32, TakeRig::rate);
        return cutsOf (header, header + oneBar * 2 * 4);
    }

    /** Keeps a job lane busy until released, so that its queued jobs wait as behind a slow one. */
    class PoolHold
    {
    public:
        explicit PoolHold (juce::ThreadPool& pool)
        {
            pool.addJob ([this] { released.wait (30000); });
        }

        ~PoolHold() { release(); }

        void release() { released.signal(); }

    private:
        juce::WaitableEvent released;
    };

    /** Whether a captured message contains text. Read once the jobs that log are done. */
    bool logged (const CapturingLogger& logger, const juce::String& text)
    {
        for (const auto& message : logger.messages)
            if (message.contains (text))
                return true;

        return false;
    }
}

/** The engine's side of a StopRecorder: one recorder, an output folder, and what was reported. */
class RecordingJobHost : public TakeJobHost
{
public:
    explicit RecordingJobHost (AudioRecorder& recorderToUse)
        : recorder (recorderToUse),
          folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("saved", ""))
    {
    }

    AudioRecorder& recorderFor (int) override { return recorder; }

    OutputClaim claimTakeFile (int bars, double, bool overwrite) override
    {
        // While the claim runs, the process has no descriptor left; they come back for the copy,
        // as when another thread closes its files.
        std::optional<DescriptorsUsedUp> usedUp;

        if (descriptorsRunOutAtClaim)
            usedUp.emplace();

        return claimOutputFile (folder, "take", "(" + juce::String (bars) + ").wav", Numbering::alwaysFrom000, overwrite);
    }

    void takeSaved (const juce::File& file) override { saved.add (file.getFileName()); }
    void askedTakeSaved (const juce::File& file) override { told.add (file.getFileName()); }
    void takeNotSaved (const juce::String& message) override { notSaved.add (message); }
    void takeNotWhole (const juce::String& message) override { notWhole.add (message); }
    void takeSettled (int, AudioRecorder::Generation generation) override { settled = generation; }

    AudioRecorder& recorder;
    juce::File folder;
    bool descriptorsRunOutAtClaim = false; // for a child process only
    juce::StringArray saved, told, notSaved, notWhole;
    AudioRecorder::Generation settled = 0;
};

TEST (StopRecorder, aLateJobStillSavesItsTakeWhileTheRecorderRecordsLaterOnes)
{
    AudioRecorder recorder;
    RecorderRig rig (recorder);
    RecordingJobHost host (recorder);

    // Take 1 is queued for saving; takes 2 and 3 record on the same recorder before the job runs.
    const auto first = rig.start (4800);
    recorder.hold (first);
    rig.feed (4800, 512);
    const auto second = rig.start (4800);
    rig.feed (4800, 512);
    ASSERT_EQ (recorder.waitUntilClosed (second, 10000), AudioRecorder::Outcome::complete);
    ASSERT_GT (rig.start (9600), 0);
    rig.feed (100, 100);

    StopRecorder late (host, { 0, first, true, false, 1, 120.0 });
    EXPECT_EQ (late.runJob(), juce::ThreadPoolJob::jobHasFinished);

    ASSERT_EQ (host.saved, juce::StringArray ("take000(1).wav"));
    EXPECT_TRUE (host.notSaved.isEmpty());
    EXPECT_EQ (host.settled, first);
    const auto audio = readWav (host.folder.getChildFile ("take000(1).wav"));
    ASSERT_TRUE (audio.has_value());
    ASSERT_EQ (audio->getNumSamples(), 4800);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4800; ++i)
            ASSERT_EQ (audio->getSample (c, i), inputAt (i, c)) << "channel " << c << " sample " << i;

    // The job let go of the take's file; the running take goes on.
    EXPECT_FALSE (recorder.getTakeFile (first).exists());
    EXPECT_TRUE (recorder.isWriting());
}

TEST (StopRecorder, tellsOfASaveOnlyWhenTheTakesOwnSaveAskedForIt)
{
    for (const bool asked : { false, true })
    {
        AudioRecorder recorder;
        RecorderRig rig (recorder);
        RecordingJobHost host (recorder);
        const auto generation = rig.start (4800);
        recorder.hold (generation);
        rig.feed (4800, 512);

        StopRecorder job (host, { 0, generation, true, false, 1, 120.0, asked });
        job.runJob();

        EXPECT_EQ (host.saved, juce::StringArray ("take000(1).wav")) << asked;
        EXPECT_EQ (host.told, asked ? juce::StringArray ("take000(1).wav") : juce::StringArray()) << asked;
    }
}

TEST (StopRecorder, saysWhyATakeWasNotSavedAndSavesNothing)
{
    struct Case
    {
        const char* name;
        bool takeUnwritable;
        const char* why;
    };

    for (const auto& c : { Case { "take file", true, "its file could not be written" },
                           Case { "output folder", false, "it could not be written to" } })
    {
        AudioRecorder recorder;
        RecorderRig rig (recorder);
        RecordingJobHost host (recorder);

        // A plain file where a folder should be: nothing can be created inside it.
        const auto blocked = c.takeUnwritable ? rig.file.getSiblingFile ("blocked") : host.folder;
        ASSERT_TRUE (blocked.replaceWithText ("not a folder"));

        if (c.takeUnwritable)
            recorder.setFile (blocked.getChildFile ("recording.wav"));

        const auto generation = rig.start (4800);
        recorder.hold (generation);
        rig.feed (4800, 512);

        StopRecorder job (host, { 0, generation, true, false, 1, 120.0 });
        job.runJob();

        EXPECT_TRUE (host.saved.isEmpty()) << c.name;
        ASSERT_EQ (host.notSaved.size(), 1) << c.name;
        EXPECT_TRUE (host.notSaved[0].contains ("take 1 of recorder 0 not saved: " + juce::String (c.why)))
            << host.notSaved[0].toStdString();
        EXPECT_EQ (host.settled, generation) << c.name;
    }
}

TEST (StopRecorder, aNameThatCannotBeClaimedIsReportedAndTheEarlierTakeOfThatNameStays)
{
    // Out of file descriptors, creating a name fails before the name is looked at: an earlier
    // take's name must not come back as claimed, to be written over or given back by deleting it.
    const auto ended = runInChildProcess ([]
    {
        AudioRecorder recorder;
        RecorderRig rig (recorder);
        RecordingJobHost host (recorder);
        const auto earlier = host.folder.getChildFile ("take000(1).wav");
        ASSERT_TRUE (host.folder.createDirectory());
        ASSERT_TRUE (writeWav (earlier, 1, 4800, RecorderRig::sampleRate));
        juce::MemoryBlock before;
        ASSERT_TRUE (earlier.loadFileAsData (before));

        const auto generation = rig.start (4800);
        recorder.hold (generation);
        rig.feed (4800, 512);
        ASSERT_EQ (recorder.waitUntilClosed (generation, 10000), AudioRecorder::Outcome::complete);
        host.descriptorsRunOutAtClaim = true; // the writer thread is idle now
        StopRecorder job (host, { 0, generation, true, false, 1, 120.0 });
        job.runJob();

        EXPECT_TRUE (host.saved.isEmpty());
        ASSERT_EQ (host.notSaved.size(), 1);
        EXPECT_EQ (host.notSaved[0], "take 1 of recorder 0 not saved: it could not be written to " + earlier.getFullPathName()
                                         + ": the name cannot be claimed: Too many open files");
        juce::MemoryBlock after;
        ASSERT_TRUE (earlier.loadFileAsData (after)) << "the earlier take is gone";
        EXPECT_TRUE (after == before) << "the earlier take was written over";
        EXPECT_EQ (filesBelow (host.folder), "take000(1).wav");
        EXPECT_EQ (host.settled, generation);
    });
    EXPECT_EQ (ended, 0);
}

TEST (StopRecorder, saysWhichTakeLostHowMuchWhetherItIsSavedOrNot)
{
    struct Case
    {
        const char* name;
        bool save;
        juce::int64 length; ///< fed at once into a FIFO of 4800 frames whose writer is held
        const char* report;  ///< after the take's name
    };

    for (const auto& c : { Case { "unsaved, a few samples lost", false, 4900, ": 100 samples lost (the disk could not keep up)" },
                           Case { "saved, 50 ms lost", true, 7200, ": 0.05 s lost (the disk could not keep up)" },
                           Case { "nothing lost", false, 4800, nullptr } })
    {
        WriterGate gate;
        AudioRecorder recorder;
        RecorderRig rig (recorder, 2, 512, 0.1);
        RecordingJobHost host (recorder);
        recorder.setObserver (&gate);

        const auto generation = rig.start (c.length);
        recorder.hold (generation);
        rig.feed (c.length, 500);
        gate.release();

        StopRecorder job (host, { 0, generation, c.save, false, 1, 120.0 });
        job.runJob();
        recorder.setObserver (nullptr);

        EXPECT_TRUE (host.notSaved.isEmpty()) << c.name;
        EXPECT_EQ (host.saved.size(), c.save ? 1 : 0) << c.name;
        const auto take = c.save ? host.folder.getChildFile ("take000(1).wav").getFullPathName() : juce::String ("take 1 of recorder 0");
        EXPECT_EQ (host.notWhole, c.report != nullptr ? juce::StringArray (take + c.report) : juce::StringArray()) << c.name;
    }
}

TEST (StopRecorder, everyTakeIsSavedExactlyHoweverLateItsJobRuns)
{
    TakeRig rig;
    rig.set (MyPluginProcessor::autoSaveOnEndIndex, true);
    rig.driver.keepUpWithJobs = false;
    rig.play();

    // Ten takes end while a slow job holds the pool; each recorder records five of them.
    PoolHold hold (rig.processor.takeLane);
    ASSERT_TRUE (rig.runToBoundary (11));
    EXPECT_EQ (rig.processor.takeCycle.getSamplesRecorded(), rig.driver.samplesRun) << "no gap while the pool is busy";

    hold.release();
    ASSERT_TRUE (rig.waitForJobs());

    const auto names = rig.savedNames();
    ASSERT_EQ (names.size(), 10) << names.joinIntoString (", ");

    for (int take = 0; take < 10; ++take)
    {
        const auto name = "loop" + juce::String (take).paddedLeft ('0', 3) + "(1)-120.wav";
        const auto audio = rig.readSaved (name);
        ASSERT_TRUE (audio.has_value()) << name;
        ASSERT_EQ (audio->getNumSamples(), oneBar) << name;
        expectInput (*audio, 0, static_cast<int> (oneBar), take * oneBar);
    }
}

TEST (StopRecorder, anUnwritableOutputFolderIsReportedAndTheNextTakeAfterItIsFixedIsSaved)
{
    CapturingLogger logger;
    TakeRig rig;
    auto& p = rig.processor;
    rig.set (MyPluginProcessor::autoSaveOnEndIndex, true);
    ASSERT_TRUE (rig.outputFolder.replaceWithText ("a file where the folder should be"));
    rig.play();

    ASSERT_TRUE (rig.runToBoundary (2));
    ASSERT_TRUE (rig.waitForJobs());
    const auto pending = p.getPendingOutputFile();

    EXPECT_TRUE (logged (logger, "take 1 of recorder 0 not saved: it could not be written to"));
    EXPECT_TRUE (p.getStatusText().contains ("take 1 of recorder 0 not saved")) << p.getStatusText();
    EXPECT_EQ (pending.getFileName(), "loop000(1)-120.wav") << "still the name of the next save";
    EXPECT_FALSE (pending.existsAsFile()) << "nothing saved under it";

    // The folder is fixed while the second take records: that take is saved.
    ASSERT_TRUE (rig.outputFolder.deleteFile());
    ASSERT_TRUE (rig.outputFolder.createDirectory());
    ASSERT_TRUE (rig.runToBoundary (3));
    ASSERT_TRUE (rig.waitForJobs());

    const auto names = rig.savedNames();
    ASSERT_EQ (names.size(), 1) << names.joinIntoString (", ");
    const auto audio = rig.readSaved (names[0]);
    ASSERT_TRUE (audio.has_value());
    ASSERT_EQ (audio->getNumSamples(), oneBar);
    expectInput (*audio, 0, static_cast<int> (oneBar), oneBar);
    EXPECT_EQ (names[0], "loop000(1)-120.wav");
    EXPECT_EQ (p.getPendingOutputFile(), rig.outputFolder.getChildFile ("loop001(1)-120.wav")) << "the next one";
}

TEST (StopRecorder, aTakeThatLostAudioToAStalledWriterIsSavedAndSaysWhichTakeLostHowMuch)
{
    CapturingLogger logger;
    WriterGate gate;
    TakeRig rig;
    auto& p = rig.processor;
    saveTakesWithFirstWriterHeld (rig, gate);
    // Takes of 8 s, twice what a recorder's FIFO holds.
    rig.setTakeBars (4);
    constexpr auto takeLength = 4 * oneBar;
    constexpr auto fifoLength = 2 * oneBar;
    rig.play();

    // Take 1, on recorder 0, is fed while its writer takes nothing: what the FIFO cannot hold is
    // lost. Take 2, on recorder 1, is fed no faster than its writer writes.
    ASSERT_TRUE (rig.runToBoundary (2));
    gate.release();
    rig.driver.keepUpWithWriters = true;
    ASSERT_TRUE (rig.runToBoundary (3));
    ASSERT_TRUE (rig.waitForJobs());
    ASSERT_FALSE (gate.wentOnItsOwn()) << "the writer was let go before the take ended";

    // Both are saved, each at its full length: the first with silence where its audio was lost.
    ASSERT_EQ (rig.savedNames(), juce::StringArray ("loop000(4)-120.wav", "loop001(4)-120.wav"));
    const auto first = rig.readSaved ("loop000(4)-120.wav");
    const auto second = rig.readSaved ("loop001(4)-120.wav");
    ASSERT_TRUE (first.has_value() && second.has_value());
    ASSERT_EQ (first->getNumSamples(), takeLength);
    ASSERT_EQ (second->getNumSamples(), takeLength);
    expectInput (*first, 0, static_cast<int> (fifoLength), 0);
    expectSilence (*first, static_cast<int> (fifoLength), static_cast<int> (takeLength));
    expectInput (*second, 0, static_cast<int> (takeLength), takeLength);

    // The first take is named with what it lost; nothing is said of the second.
    const auto report = rig.outputFolder.getChildFile ("loop000(4)-120.wav").getFullPathName()
                        + ": 4.00 s lost (the disk could not keep up)";
    EXPECT_EQ (p.getStatusText(), report);
    EXPECT_TRUE (logged (logger, report));
    EXPECT_FALSE (logged (logger, "loop001(4)-120.wav:"));
}

TEST (StopRecorder, savesClaimAFreeNameOrReplaceThePlainOneWithOverwrite)
{
    struct Case
    {
        bool overwrite;
        const char* existing;
        const char* saved;
        const char* next;
    };

    for (const auto& c : { Case { false, "loop000(1)-120.wav", "loop001(1)-120.wav", "loop002(1)-120.wav" },
                           Case { true, "loop(1)-120.wav", "loop(1)-120.wav", "loop(1)-120.wav" } })
    {
        TakeRig rig;
        rig.set (MyPluginProcessor::autoSaveOnEndIndex, true);
        rig.set (MyPluginProcessor::overwriteIndex, c.overwrite);
        ASSERT_TRUE (rig.outputFolder.createDirectory());
        ASSERT_TRUE (rig.outputFolder.getChildFile (c.existing).replaceWithText ("someone else's"));
        rig.play();

        ASSERT_TRUE (rig.runToBoundary (2));
        ASSERT_TRUE (rig.waitForJobs());

        const auto audio = rig.readSaved (c.saved);
        ASSERT_TRUE (audio.has_value()) << c.saved;
        ASSERT_EQ (audio->getNumSamples(), oneBar);
        expectInput (*audio, 0, static_cast<int> (oneBar), 0);

        if (! c.overwrite)
        {
            EXPECT_EQ (rig.outputFolder.getChildFile (c.existing).loadFileAsString(), "someone else's");
        }

        EXPECT_EQ (rig.processor.getPendingOutputFile(), rig.outputFolder.getChildFile (c.next));
    }
}

TEST (StopRecorder, aRunStartedRightAfterAStopLeavesTheStoppedTakeToItsSave)
{
    TakeRig rig;
    rig.set (MyPluginProcessor::autoSaveOnStopIndex, true);
    rig.driver.keepUpWithJobs = false;
    rig.play();
    rig.runUntilSample (oneBar / 2);

    // The stopped take's job waits; the host plays again at once.
    PoolHold hold (rig.processor.takeLane);
    rig.stopHost();
    rig.play();
    ASSERT_TRUE (rig.runToBoundary (2));
    EXPECT_EQ (rig.processor.currentRecorder, 1) << "the new run records with the other recorder";
    rig.runUntilSample (oneBar);

    hold.release();
    ASSERT_TRUE (rig.waitForJobs());
    ASSERT_EQ (rig.savedNames(), juce::StringArray ("loop000(1)-120.wav"));

    const auto audio = rig.readSaved ("loop000(1)-120.wav");
    ASSERT_TRUE (audio.has_value());
    ASSERT_EQ (audio->getNumSamples(), oneBar);
    expectInput (*audio, 0, static_cast<int> (oneBar / 2), 0);
    expectSilence (*audio, static_cast<int> (oneBar / 2), static_cast<int> (oneBar));
}

/** A take recorded in a child process whose files a full disk cuts, and the checks of what became
    of it. Built inside the child (runCut), so that its threads are the child's. */
class FullDiskRun
{
public:
    FullDiskRun() : p (rig.processor) {}

    /** Runs scenario in a child process for every cut of a one-bar take's file. */
    static void runCut (const std::function<void (FullDiskRun&, const FileCut&)>& scenario)
    {
        for (const auto& cut : oneBarTakeCuts())
        {
            const auto ended = runInChildProcess ([&]
            {
                FullDiskRun run;
                scenario (run, cut);
            });
            EXPECT_EQ (ended, 0) << cut.where;
        }
    }

    /** Expects the output folder to hold the first take alone, a bar long: the input from the
        run's first sample for `recorded` samples, then silence. */
    void expectSaved (juce::int64 recorded) const
    {
        ASSERT_EQ (filesBelow (rig.outputFolder), "loop000(1)-120.wav");
        const auto audio = rig.readSaved ("loop000(1)-120.wav");
        ASSERT_TRUE (audio.has_value());
        ASSERT_EQ (audio->getNumSamples(), oneBar);
        expectInput (*audio, 0, static_cast<int> (recorded), 0);
        expectSilence (*audio, static_cast<int> (recorded), static_cast<int> (oneBar));
    }

    /** Expects nothing in the output folder, and the name shown still the next save's, unused. */
    void expectNothingSaved() const
    {
        EXPECT_EQ (filesBelow (rig.outputFolder), "") << "no damaged copy, no claimed name";
        EXPECT_EQ (p.getPendingOutputFile(), rig.outputFolder.getChildFile ("loop000(1)-120.wav"));
        EXPECT_FALSE (p.getPendingOutputFile().exists());
    }

    /** Expects the status text to say `why` and the OS's reason, and the log to hold `logLine`. */
    void expectReported (const juce::String& why, const juce::String& logLine) const
    {
        EXPECT_TRUE (p.getStatusText().startsWith (why)) << p.getStatusText();
        EXPECT_TRUE (p.getStatusText().endsWith (fileTooLarge)) << p.getStatusText();
        EXPECT_TRUE (logged (logger, logLine)) << logLine;
    }

    CapturingLogger logger;
    TakeRig rig;
    MyPluginProcessor& p;
};

TEST (StopRecorder, aCopyCutShortByAFullDiskIsNotCalledSavedAndSaysWhy)
{
    FullDiskRun::runCut ([] (FullDiskRun& run, const FileCut& cut)
    {
        auto& rig = run.rig;
        rig.set (MyPluginProcessor::autoSaveOnStopIndex, true);
        rig.driver.keepUpWithJobs = false;
        rig.play();
        rig.runUntilSample (oneBar / 2);

        // The take is completed on disk; then the output disk fills up, before its copy.
        PoolHold hold (run.p.takeLane);
        rig.stopHost();
        ASSERT_TRUE (rig.waitForRecorder (0));
        limitFileSize (cut.limit);
        hold.release();
        ASSERT_TRUE (rig.waitForJobs());

        if (cut.fits)
            return run.expectSaved (oneBar / 2);

        run.expectNothingSaved();
        const juce::String why ("take 1 of recorder 0 not saved: it could not be written to ");
        run.expectReported (why, why);
    });
}

TEST (StopRecorder, aTakeCutShortInTheWorkingFolderIsNotCopiedOutAndSaysWhy)
{
    FullDiskRun::runCut ([] (FullDiskRun& run, const FileCut& cut)
    {
        auto& rig = run.rig;
        rig.set (MyPluginProcessor::autoSaveOnEndIndex, true);

        // Every file is limited from the first take on: the working file, and its copy.
        limitFileSize (cut.limit);
        rig.play();
        ASSERT_TRUE (rig.runToBoundary (2));
        ASSERT_TRUE (rig.waitForJobs());

        if (cut.fits)
            return run.expectSaved (oneBar);

        EXPECT_FALSE (run.p.takeCycle.getRecorder (0).getTakeFile (1).exists()) << "the cut working file is gone";
        run.expectNothingSaved();
        run.expectReported ("take 1 of recorder 0 not saved: its file could not be written: ",
                            "Audio Recorder: take 1 not recorded: ");
    });
}

TEST (StopRecorder, aTakeHandedToThePlayerOnAFullDiskIsNotCopiedAndSaysWhyAndItsSavedCopyStaysWhole)
{
    FullDiskRun::runCut ([] (FullDiskRun& run, const FileCut& cut)
    {
        auto& rig = run.rig;
        auto& p = run.p;
        rig.set (MyPluginProcessor::autoSaveOnEndIndex, true);
        p.autoLoad = true;
        rig.driver.keepUpWithJobs = false;
        rig.play();

        // Take 1 ends and is handed to the player, whose lane is busy; the host stops.
        PoolHold hold (p.jobPool);
        ASSERT_TRUE (rig.runToBoundary (2));
        rig.stopHost();

        // The take is saved; then the disk fills up, before the player's copy.
        ASSERT_TRUE (rig.waitForTakeJobs());
        limitFileSize (cut.limit);
        hold.release();
        ASSERT_TRUE (rig.waitForJobs());
        run.expectSaved (oneBar);

        const auto slot = p.playerFile (1).getParentDirectory();
        const auto played = p.loopPlayback.getPlayer (1);

        if (cut.fits)
        {
            EXPECT_EQ (filesBelow (slot), "playing.wav");
            ASSERT_NE (played, nullptr);
            EXPECT_EQ (played->getTotalLength(), oneBar);
            return;
        }

        EXPECT_EQ (filesBelow (slot), "") << "no damaged copy left in the player's slot";
        EXPECT_EQ (played, nullptr);
        run.expectReported ("Take not handed to the player: ", "Player: the take was not handed to the player: ");
    });
}

} // namespace tessaroon
