#include "TakeRig.h"

#include <engine/processor/StopRecorder.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

using namespace tessaroon::test;

namespace tessaroon
{

namespace
{
    constexpr auto oneBar = TakeRig::oneBar;

    /** Keeps the job pool busy until released, so that queued jobs wait as behind a slow file job. */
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

TEST (StopRecorder, aTakeWhoseFileCouldNotBeWrittenIsNotSavedAndLeavesThePendingNameAlone)
{
    CapturingLogger logger;
    TakeRig rig;
    auto& p = rig.processor;
    p.autoSaveOnEnd = true;

    // A folder where the take file should be: the writer cannot open it.
    ASSERT_TRUE (rig.takeFile (0).deleteFile());
    ASSERT_TRUE (rig.takeFile (0).createDirectory());
    rig.play();

    rig.runUntilSample (oneBar - 480);
    const auto pending = p.getPendingOutputFile();
    p.outputFileChanged = false;

    ASSERT_TRUE (rig.runToBoundary (2));
    ASSERT_TRUE (rig.waitForJobs());

    EXPECT_TRUE (rig.savedNames().isEmpty());
    EXPECT_EQ (p.getPendingOutputFile(), pending);
    EXPECT_FALSE (p.outputFileChanged);
    EXPECT_TRUE (logged (logger, "take 1 of recorder 0 not saved: its file could not be written"));
}

TEST (StopRecorder, aTakeReplacedBeforeItsJobRanIsNotSavedAndTheNextTakeStillIs)
{
    CapturingLogger logger;
    TakeRig rig;
    rig.processor.autoSaveOnEnd = true;
    rig.driver.keepUpWithJobs = false;
    rig.play();

    // The first two takes' jobs wait behind a slow job; the third take reuses the first's recorder.
    PoolHold hold (rig.processor.jobPool);
    ASSERT_TRUE (rig.runToBoundary (3));
    EXPECT_EQ (rig.processor.takeCycle.getSamplesRecorded(), rig.driver.samplesRun) << "no gap while the pool is busy";

    hold.release();
    ASSERT_TRUE (rig.waitForJobs());

    EXPECT_TRUE (logged (logger, "take 1 of recorder 0 not saved: a newer take has replaced it"));
    ASSERT_EQ (rig.savedNames(), juce::StringArray ("loop000(1)-120.wav"));
    const auto audio = rig.readSaved ("loop000(1)-120.wav");
    ASSERT_TRUE (audio.has_value());
    expectInput (*audio, 0, static_cast<int> (oneBar), oneBar);
}

TEST (StopRecorder, aLateJobLeavesTheNextTakeOfItsRecorderAlone)
{
    CapturingLogger logger;
    TakeRig rig;
    rig.play();

    // Recorder 0 records its second take, the run's third.
    ASSERT_TRUE (rig.runToBoundary (3));
    auto& recorder = rig.processor.takeCycle.getRecorder (0);
    ASSERT_EQ (recorder.getGeneration(), 2);

    StopRecorder late (rig.processor, { 0, 1, true, false, 1, 120.0 });
    EXPECT_EQ (late.runJob(), juce::ThreadPoolJob::jobHasFinished);

    EXPECT_TRUE (recorder.isWriting());
    EXPECT_TRUE (rig.savedNames().isEmpty());
    EXPECT_TRUE (logged (logger, "take 1 of recorder 0 not saved: a newer take has replaced it"));

    // The third take goes on to its full length.
    ASSERT_TRUE (rig.runToBoundary (4));
    ASSERT_TRUE (rig.waitForJobs());
    const auto take = rig.readTake (0);
    ASSERT_TRUE (take.has_value());
    ASSERT_EQ (take->getNumSamples(), oneBar);
    expectInput (*take, 0, static_cast<int> (oneBar), 2 * oneBar);
}

TEST (StopRecorder, savesClaimAFreeNameOrReplaceThePlainOneWithOverwrite)
{
    struct Case
    {
        bool overwrite;
        const char* existing;
        const char* saved;
    };

    for (const auto& c : { Case { false, "loop000(1)-120.wav", "loop001(1)-120.wav" },
                           Case { true, "loop(1)-120.wav", "loop(1)-120.wav" } })
    {
        TakeRig rig;
        rig.processor.autoSaveOnEnd = true;
        rig.processor.overwrite = c.overwrite;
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

        EXPECT_EQ (rig.processor.getPendingOutputFile(), rig.outputFolder.getChildFile (c.saved));
    }
}

TEST (StopRecorder, aRunStartedRightAfterAStopLeavesTheStoppedTakeToItsSave)
{
    TakeRig rig;
    rig.processor.autoSaveOnStop = true;
    rig.driver.keepUpWithJobs = false;
    rig.play();
    rig.runUntilSample (oneBar / 2);

    // The stopped take's job waits; the host plays again at once.
    PoolHold hold (rig.processor.jobPool);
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

} // namespace tessaroon
