/*
 * Tests how parameter changes on the processor turn into queued jobs and bar-length updates. Each
 * job-queueing case builds a fresh processor, sets its running, autoSaveOnEnd, autoLoad and
 * playing flags, and holds both job lanes with HeldPool. It then reads the names of the jobs a
 * change queued before any of them run. The tempo and length cases check that lengths follow at
 * once while stopped and wait for a loop boundary while running.
 */
#include "LoopFixtures.h"

#include <engine/processor/AudioThreadScope.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>

using namespace tessaroon::test;

namespace tessaroon
{

using P = MyPluginProcessor;
namespace ChangeSource = PluginParameters::ChangeSource;

namespace
{
    /** Holds the thread of both the processor's job lanes, so the jobs a change queues can be
        looked at before they run. */
    class HeldPool
    {
    public:
        // For each lane in turn, a job that signals running and then blocks on release is added,
        // and the constructor waits for that signal. This keeps the lane busy before the next lane
        // is held, so every job the test causes stays in a queue.
        explicit HeldPool (P& p) : processor (p)
        {
            for (auto* lane : lanes())
            {
                lane->addJob ([this]
                {
                    running.signal();
                    release.wait (20000);
                });
                running.wait (20000);
            }
        }

        ~HeldPool()
        {
            // release is manual-reset, so this one signal frees the blocking job in both lanes.
            // drainJobs then lets the queued jobs run before the processor goes.
            release.signal();
            drainJobs (processor);
        }

        /** The names of the jobs waiting behind the held ones: the take lane's, then the player lane's. */
        juce::StringArray queued() const
        {
            // Pending requests are delivered first, so any jobs they add appear in the lists read
            // below.
            processor.deliverRequests();
            juce::StringArray names;

            for (auto* lane : lanes())
                names.addArray (lane->getNamesOfAllJobs (false));

            // The blocking jobs are std::function jobs, which the pool names "lambda". Removing
            // every such name leaves only the jobs the change queued.
            names.removeString ("lambda");
            return names;
        }

        /** The same without the refreshes of the next output name, which follow the save
            toggles (they choose the name's numbering; NextOutputName checks the names). */
        juce::StringArray queuedFileJobs() const
        {
            auto names = queued();
            names.removeString ("RefreshOutputName");
            return names;
        }

    private:
        // The take lane comes first, which fixes the order of the joined names the tests compare
        // against.
        std::array<juce::ThreadPool*, 2> lanes() const { return { &processor.takeLane, &processor.jobPool }; }

        P& processor;
        juce::WaitableEvent running;
        // running is auto-reset, so each wait in the constructor consumes the signal from its own
        // lane's job. release stays set once signalled.
        juce::WaitableEvent release { true };
    };

    void setTo (P& processor, int index, bool value)
    {
        processor.getParam (index)->setValueFromVar (value, nullptr, false, ChangeSource::userInterface);
    }
}

TEST (PlayerReactions, eachPlayerParameterQueuesItsJob)
{
    struct Case
    {
        const char* what;
        int index;
        bool running, autoSaveOnEnd, autoLoad, playing;
        const char* job; // "" for none
    };

    // For example, rec1Save queues SaveBuffer1 only when stopped with no automatic saves, while
    // rec2Save queues SaveBuffer2 even while running. The clear that is playing with autoLoad
    // queues nothing and instead sets clearPlayerPending, which the second check expects for that
    // case alone.
    const Case cases[] {
        { "playSave", P::playSaveIndex, false, false, false, false, "SavePlayer" },
        { "playUndo", P::playUndoIndex, false, false, false, false, "LoadFile" },
        { "playRedo", P::playRedoIndex, false, false, false, false, "LoadFile" },
        { "rec1Save stopped", P::rec1SaveIndex, false, false, false, false, "SaveBuffer1" },
        { "rec1Save running", P::rec1SaveIndex, true, false, false, true, "" },
        { "rec1Save with automatic saves", P::rec1SaveIndex, false, true, false, false, "" },
        { "rec2Save running", P::rec2SaveIndex, true, false, false, true, "SaveBuffer2" },
        { "rec2Save with automatic saves", P::rec2SaveIndex, false, true, false, false, "" },
        { "rec1LoadToPlay stopped", P::rec1LoadToPlayIndex, false, false, false, false, "LoadFile" },
        { "rec1LoadToPlay running", P::rec1LoadToPlayIndex, true, false, false, true, "" },
        { "rec2LoadToPlay running", P::rec2LoadToPlayIndex, true, false, false, true, "LoadFile" },
        { "rec2LoadToPlay running with autoLoad", P::rec2LoadToPlayIndex, true, false, true, true, "" },
        { "clearPlayer", P::clearPlayerIndex, false, false, true, false, "ClearPlayer" },
        { "clearPlayer playing with autoLoad", P::clearPlayerIndex, true, false, true, true, "" },
    };

    for (const auto& c : cases)
    {
        P processor (true);
        processor.running = c.running;
        processor.autoSaveOnEnd = c.autoSaveOnEnd;
        processor.autoLoad = c.autoLoad;
        processor.playing = c.playing;

        const HeldPool pool (processor);
        setTo (processor, c.index, true);

        // An empty job string compares equal to an empty joined list, so the "" cases assert that
        // nothing was queued.
        EXPECT_EQ (pool.queuedFileJobs().joinIntoString (","), c.job) << c.what;
        EXPECT_EQ (processor.clearPlayerPending.load(), juce::String (c.what) == "clearPlayer playing with autoLoad") << c.what;

        // A toggle's fall does nothing.
        if (c.index == P::rec1SaveIndex || c.index == P::rec2SaveIndex)
        {
            // Only the two save toggles are set back to false, and the expected list is unchanged,
            // so their fall adds no job.
            setTo (processor, c.index, false);
            EXPECT_EQ (pool.queuedFileJobs().joinIntoString (","), c.job) << c.what;
        }

        processor.running = false;
        processor.playing = false;
    }
}

TEST (PlayerReactions, fileWorkOfAReactionGoesToTheJobPoolWhateverTheThread)
{
    // Host automation reaches the processor on the audio thread before the block processing
    // marks it as such: a reaction cannot tell, and never does file work itself.
    for (const bool marked : { true, false })
    {
        P processor (true);
        const HeldPool pool (processor);

        {
            std::optional<AudioThreadScope> audioThread;

            // The thread is marked as the audio thread only in the first pass; both passes must
            // queue the same jobs.
            if (marked)
                audioThread.emplace();

            for (const auto index : { P::playNextIndex, P::recBars2Index })
                processor.getParameters()[processor.getParam (index)->index]->setValue (1.0f);
        }

        EXPECT_EQ (pool.queued().joinIntoString (","), "RefreshOutputName,PlayStep") << marked;
        EXPECT_EQ (processor.recBars, 2) << marked;
    }
}

TEST (PlayerReactions, aTempoChangeWhileStoppedKeepsLengthsInSeconds)
{
    struct Case
    {
        int bars;
        double from, to;
        int expectedBars;
        const char* name;
    };

    // Lengths scale by the tempo ratio: 4 × 90/120 = 3 bars, and 5 × 60/120 = 2.5, which is
    // expected as 2. The file names carry the bar count and the tempo padded to three digits.
    for (const auto& c : { Case { 4, 120.0, 90.0, 3, "loop(3)-090.wav" }, Case { 5, 120.0, 60.0, 2, "loop(2)-060.wav" } })
    {
        P processor (true);
        processor.recBars = processor.playBars = c.bars;
        processor.bpm = c.from;
        processor.latchSettings();

        processor.bpm = c.to;
        processor.getParam (P::bpmIndex)->notifyValueChanged (true, ChangeSource::program);

        EXPECT_EQ (processor.recBars, c.expectedBars) << c.to;
        EXPECT_EQ (processor.takeBars, c.expectedBars) << c.to;
        EXPECT_EQ (processor.playBars, c.expectedBars) << c.to;
        EXPECT_EQ (processor.loopBars, c.expectedBars) << c.to;
        // Draining runs the queued jobs before the pending output file's name is read.
        ASSERT_TRUE (drainJobs (processor));
        EXPECT_EQ (processor.getPendingOutputFile().getFileName(), c.name) << c.to;
    }
}

TEST (PlayerReactions, whileRunningLengthsWaitForTheirBoundary)
{
    P processor (true);
    BlockDriver driver (processor, 48000.0, 512);
    driver.head.play (0.0);
    driver.runBlock();
    ASSERT_TRUE (processor.running);

    setTo (processor, P::recBars4Index, true);
    // recBars changes at once while running, but the take in progress keeps its one bar.
    EXPECT_EQ (processor.recBars, 4);
    EXPECT_EQ (processor.takeBars, 1);

    // The take of one bar ends at sample 96000; the next one is 4 bars long.
    while (driver.samplesRun < 96000)
    {
        driver.runBlock();

        // With 512-sample blocks, the block ending at 96256 crosses the boundary, so only blocks
        // that end before it are checked.
        if (driver.samplesRun < 96000)
        {
            ASSERT_EQ (processor.takeBars, 1) << driver.samplesRun;
        }
    }

    EXPECT_EQ (processor.takeBars, 4);
}

TEST (PlayerReactions, theLoopLengthFollowsPlayBarsAtOnceOnlyWhileStopped)
{
    P processor (true);
    processor.prepareToPlay (48000.0, 512);
    loadInto (processor, writeAudio (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("l.wav"),
                                     makeAudio (1, 96000, ramp), 48000.0),
              1);

    processor.playBars = 3;
    processor.getParam (P::playBarsIndex)->notifyValueChanged (true, ChangeSource::program);
    EXPECT_EQ (processor.loopBars, 3);
    // One bar is 96000 samples here, so 3 bars give 288000 samples, and the display end of 6 s is
    // 3 bars of 2 s each.
    EXPECT_EQ (processor.loopPlayback.getPlayer (processor.currentPlayer)->loopLength, 3 * 96000);
    EXPECT_DOUBLE_EQ (processor.playingThumbnails[0]->getDisplayEnd(), 6.0);

    processor.running = true;
    processor.playBars = 2;
    processor.getParam (P::playBarsIndex)->notifyValueChanged (true, ChangeSource::program);
    // While running, a new playBars leaves loopBars at 3 instead of following at once.
    EXPECT_EQ (processor.loopBars, 3);
    processor.running = false;
}

} // namespace tessaroon
