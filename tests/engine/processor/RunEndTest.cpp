// However a run ends (the host stops, deactivates the plug-in or jumps, the Play button stops a
// manual run), its takes are saved as the save switches say, and the running take's own Save
// is used there and then.

#include "AudioThreadLocks.h"
#include "LoopFixtures.h"
#include "TakeRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace tessaroon::test;

namespace tessaroon
{

using P = MyPluginProcessor;

namespace
{
    constexpr int runBlock = 960;
    constexpr int wholeBar = static_cast<int> (TakeRig::oneBar);

    enum class End
    {
        stop,       ///< the host stops; the next block notices
        deactivate, ///< the host deactivates the plug-in (releaseResources) without a stopped block
        jump,       ///< the host jumps ten bars ahead while playing, not looping
        playButton  ///< a manual run's Play button goes off
    };

    /** A saved one-bar take: the input sample it begins with and how much input it holds before
        the silence that completes it. */
    struct Saved
    {
        juce::int64 firstInput;
        juce::int64 recorded = oneBar;
    };

    struct Switches
    {
        bool everyTake = false;  ///< "Save every take"
        bool skipFirst = false;  ///< "Skip first take"
        bool onStop = false;     ///< "Save on stop"
        bool manual = false;     ///< the Manual start mode
        bool offline = false;    ///< the host renders offline
    };

    struct RunEndCase
    {
        const char* what;
        Switches switches;
        juce::int64 runFor;          ///< samples run before the end
        juce::int64 savePressedAt;   ///< "Save" pressed for the running take at this sample (-1: never)
        End end;
        std::vector<Saved> saved;    ///< loop000(1)-120.wav on, in order
    };

    void expectSaved (const juce::File& folder, const std::vector<Saved>& saved, const char* what)
    {
        const auto names = savedWavNames (folder);
        ASSERT_EQ (names.size(), static_cast<int> (saved.size())) << what << ": " << names.joinIntoString (", ");

        for (size_t i = 0; i < saved.size(); ++i)
        {
            const auto name = "loop" + juce::String (static_cast<int> (i)).paddedLeft ('0', 3) + "(1)-120.wav";
            const auto audio = readWav (folder.getChildFile (name));
            ASSERT_TRUE (audio.has_value()) << what << ": " << name;
            ASSERT_EQ (audio->getNumSamples(), oneBar) << what << ": " << name;
            const auto recorded = static_cast<int> (saved[i].recorded);
            expectInput (*audio, 0, recorded, saved[i].firstInput);
            expectSilence (*audio, recorded, wholeBar);
        }
    }

    void endRun (TakeRig& rig, End end)
    {
        auto& head = rig.driver.head;

        switch (end)
        {
            case End::stop:       rig.stopHost(); break;
            case End::deactivate: rig.processor.releaseResources(); break;
            case End::jump:       head.ppq += 40.0; rig.driver.runBlock(); break;
            case End::playButton: set (rig.processor, P::startButtonIndex, false); rig.driver.runBlock(); break;
        }
    }

    /** Starts the next run (the run a jump began goes on) and runs it past its first take. */
    void runNextRun (TakeRig& rig, End end)
    {
        auto& p = rig.processor;

        if (end == End::deactivate)
            p.prepareToPlay (TakeRig::rate, runBlock);

        if (end == End::playButton)
            set (p, P::startButtonIndex, true);
        else if (end != End::jump)
            rig.play (rig.driver.head.ppq + 40.0);

        const auto until = rig.driver.samplesRun + oneBar + 2 * runBlock;
        rig.runUntilSample (until);
    }
}

TEST (RunEnd, everyWayARunEndsSavesItsTakesAsTheSwitchesSay)
{
    const Switches everyTake { true };
    const Switches everyTakeSkipFirst { true, true };
    const Switches onStop { false, false, true };
    const Switches nothing {};

    const RunEndCase cases[] {
        { "a stop on the sample a take ends", everyTake, 2 * oneBar, -1, End::stop, { { 0 }, { oneBar } } },
        { "a stop one block later", everyTake, 2 * oneBar + runBlock, -1, End::stop, { { 0 }, { oneBar } } },
        { "a stop on a take's end, first take skipped", everyTakeSkipFirst, 2 * oneBar, -1, End::stop, { { oneBar } } },
        { "a stop on a take's end with Save on stop", onStop, 2 * oneBar, -1, End::stop, { { oneBar } } },
        { "a stop on a take's end, nothing asked", nothing, 2 * oneBar, -1, End::stop, {} },
        { "a bar-exact offline render, then deactivation", { true, false, false, false, true }, 2 * oneBar, -1,
          End::deactivate, { { 0 }, { oneBar } } },
        { "a deactivation mid-take with Save on stop", onStop, 5 * oneBar / 2, -1, End::deactivate,
          { { 2 * oneBar, oneBar / 2 } } },
        { "a jump mid-take with Save on stop", onStop, 3 * oneBar / 2, -1, End::jump, { { oneBar, oneBar / 2 } } },
        { "a jump mid-take with its Save pressed", nothing, 3 * oneBar / 2, 5 * oneBar / 4, End::jump,
          { { oneBar, oneBar / 2 } } },
        { "Save pressed for the running take, then a stop", nothing, 3 * oneBar / 2, 5 * oneBar / 4, End::stop,
          { { oneBar, oneBar / 2 } } },
        { "a manual run stopped with Save on stop", { false, false, true, true }, 3 * oneBar / 2, -1, End::playButton,
          { { oneBar, oneBar / 2 } } },
        { "a stop mid-take, nothing asked", nothing, 3 * oneBar / 2, -1, End::stop, {} },
    };

    for (const auto& c : cases)
    {
        TakeRig rig (runBlock);
        auto& p = rig.processor;
        p.autoSaveOnEnd = c.switches.everyTake;
        p.ignore1AutoSave = c.switches.skipFirst;
        p.autoSaveOnStop = c.switches.onStop;
        p.startMode = c.switches.manual ? 2 : 1;
        p.latchSettings();
        p.setNonRealtime (c.switches.offline);

        if (! c.switches.manual)
            rig.play();

        if (c.savePressedAt >= 0)
        {
            rig.runUntilSample (c.savePressedAt);
            set (p, P::rec1SaveIndex, true);
        }

        rig.runUntilSample (c.runFor);
        ASSERT_EQ (rig.driver.samplesRun, c.runFor) << c.what;
        const auto locksBefore = audioThreadLocks();
        endRun (rig, c.end);
        EXPECT_EQ (audioThreadLocks(), locksBefore) << c.what << ": the host is told without a lock on the audio thread";
        ASSERT_TRUE (rig.waitForJobs()) << c.what;

        expectSaved (rig.outputFolder, c.saved, c.what);
        EXPECT_FALSE (p.rec1Save) << c.what << ": the toggle is used up at the run's end";

        // Nothing of this run is left to save the next run's first take.
        if (! c.switches.everyTake)
        {
            runNextRun (rig, c.end);
            ASSERT_TRUE (rig.waitForJobs()) << c.what;
            EXPECT_EQ (rig.savedNames().size(), static_cast<int> (c.saved.size())) << c.what << ": the next run";
        }
    }
}

TEST (RunEnd, aPlugInDeletedInTheMiddleOfARunSavesItsTakesAsAStopWould)
{
    // An LV2 host deactivates a plug-in without telling it, then deletes it.
    struct Case
    {
        const char* what;
        Switches switches;
        juce::int64 runFor;
        std::vector<Saved> saved;
    };

    const Case cases[] {
        { "mid-take with Save on stop", { false, false, true }, 3 * oneBar / 2, { { oneBar, oneBar / 2 } } },
        { "on a take's last sample with Save every take", { true }, 2 * oneBar, { { 0 }, { oneBar } } },
        { "mid-take, nothing asked", {}, 3 * oneBar / 2, {} },
    };

    for (const auto& c : cases)
    {
        auto rig = std::make_unique<TakeRig> (runBlock);
        const auto folder = rig->outputFolder;
        rig->processor.autoSaveOnEnd = c.switches.everyTake;
        rig->processor.autoSaveOnStop = c.switches.onStop;
        rig->play();
        rig->runUntilSample (c.runFor);
        rig.reset();
        expectSaved (folder, c.saved, c.what);
    }
}

TEST (RunEnd, aStopCarriesOutWhatWaitsForTheLoopsBoundaryWithoutALockOnTheAudioThread)
{
    // One-bar takes over a two-bar loop; in the first bar the loop is given something to do at its
    // boundary, and the host stops before it.
    struct Case
    {
        const char* what;
        bool loopBefore;                         ///< a four-bar loop plays from the start
        std::function<void (P&)> beforeBoundary;
        int loopBars, takeBars;                  ///< as the stop leaves them
    };

    const auto fourBarLoop = []
    {
        const auto file = documents ("music").getChildFile ("four bars.wav");
        return writeAudio (file, makeAudio (2, 4 * wholeBar, [] (int) { return 0.125f; }), TakeRig::rate);
    };

    const Case cases[] {
        { "a loaded loop gives its bars to the takes", false, [&] (P& p) { loadInto (p, fourBarLoop(), 4); }, 4, 4 },
        { "Clear empties the player", true,
          [] (P& p)
          {
              p.autoLoad = true;
              set (p, P::clearPlayerIndex, true);
          },
          1, 4 },
    };

    for (const auto& c : cases)
    {
        TakeRig rig (runBlock);
        auto& p = rig.processor;
        rig.setTakeBars (1);

        if (c.loopBefore)
            loadInto (p, fourBarLoop(), 4);

        p.playBars = 2;
        rig.play();
        rig.runUntilSample (oneBar / 2);
        c.beforeBoundary (p);
        ASSERT_TRUE (p.playerSwitchPending || p.clearPlayerPending) << c.what;

        const auto locksBefore = audioThreadLocks();
        rig.stopHost();
        EXPECT_EQ (audioThreadLocks(), locksBefore) << c.what << ": the host is told without a lock on the audio thread";
        EXPECT_FALSE (p.playerSwitchPending || p.clearPlayerPending) << c.what;
        EXPECT_EQ (p.loopBars, c.loopBars) << c.what;
        EXPECT_EQ (p.takeBars, c.takeBars) << c.what;
        EXPECT_EQ (p.recBars, c.takeBars) << c.what;
    }
}

TEST (RunEnd, aTakeWhoseBoundaryFallsASampleShortOfItsLengthEndsWithAStopThere)
{
    // At 130 bpm a bar is 88615.38 samples: the first take is 88616 long, and its boundary falls
    // on sample 88615.
    constexpr int boundary = 88615;
    TakeRig rig (runBlock);
    rig.processor.autoSaveOnEnd = true;
    rig.driver.head.play (0.0, 130.0);

    rig.runUntilSample (boundary - boundary % runBlock);
    rig.driver.runBlock (boundary % runBlock);
    rig.stopHost();
    ASSERT_TRUE (rig.waitForJobs());

    ASSERT_EQ (rig.savedNames(), juce::StringArray ("loop000(1)-130.wav"));
    const auto audio = rig.readSaved ("loop000(1)-130.wav");
    ASSERT_TRUE (audio.has_value());
    ASSERT_EQ (audio->getNumSamples(), boundary + 1);
    expectInput (*audio, 0, boundary, 0);
}

TEST (RunEnd, aStopWhereATakeEndsAfterTheTempoChangedEndsThatTake)
{
    // Half-way through the second one-bar take the host goes from 120 to 240 bpm: the take ends on
    // the host's bar line half a second later, at sample 168000, where the host stops.
    TakeRig rig (runBlock);
    rig.processor.autoSaveOnEnd = true;
    rig.play();
    rig.runUntilSample (3 * oneBar / 2);
    rig.driver.head.bpm = 240.0;
    rig.runUntilSample (3 * oneBar / 2 + oneBar / 4);
    rig.stopHost();
    ASSERT_TRUE (rig.waitForJobs());

    const juce::StringArray expected { "loop000(1)-120.wav", "loop001(1)-120.wav" };
    ASSERT_EQ (rig.savedNames(), expected);
    const auto second = rig.readSaved (expected[1]);
    ASSERT_TRUE (second.has_value());
    ASSERT_EQ (second->getNumSamples(), 3 * oneBar / 4);
    expectInput (*second, 0, 3 * wholeBar / 4, oneBar);
}

TEST (RunEnd, aRunEndedFromOutsideTheBlocksSavesAsAStopAndSaysWhenItsSavesAreDone)
{
    struct Case
    {
        const char* what;
        Switches switches;
        juce::int64 runFor;
        bool savePressed;
        std::vector<Saved> saved;
    };

    const Case cases[] {
        { "mid-take with Save on stop", { false, false, true, true }, 3 * oneBar / 2, false, { { oneBar, oneBar / 2 } } },
        { "on a take's last sample with Save every take", { true, false, false, true }, 2 * oneBar, false,
          { { 0 }, { oneBar } } },
        { "mid-take with its Save pressed", { false, false, false, true }, 3 * oneBar / 2, true, { { oneBar, oneBar / 2 } } },
        { "mid-take, nothing asked", { false, false, false, true }, 3 * oneBar / 2, false, {} },
    };

    for (const auto& c : cases)
    {
        // Outlives the rig, whose take lane runs the job that waits on it.
        juce::WaitableEvent disk;
        TakeRig rig (runBlock);
        auto& p = rig.processor;
        p.autoSaveOnEnd = c.switches.everyTake;
        p.autoSaveOnStop = c.switches.onStop;
        p.startMode = 2;
        p.latchSettings();

        rig.runUntilSample (c.runFor);

        if (c.savePressed)
            set (p, P::rec1SaveIndex, true);

        // A slow disk holds the take lane: the mark is passed only once the take is saved.
        p.takeLane.addJob ([&disk] { disk.wait (30000); });
        const auto saves = p.endRunNow();
        EXPECT_FALSE (saves.wait (20)) << c.what;
        disk.signal();
        ASSERT_TRUE (saves.wait (10000)) << c.what;

        expectSaved (rig.outputFolder, c.saved, c.what);
        EXPECT_FALSE (p.rec1Save) << c.what;
        EXPECT_FALSE (p.takeRunning) << c.what;
    }
}

} // namespace tessaroon
