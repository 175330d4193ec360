#include "FileSizeLimit.h"
#include "LoopFixtures.h"
#include "TakeRig.h"
#include "views/ViewPresses.h"

#include <TestSupport.h>
#include <engine/files/OutputNaming.h>

#include <gtest/gtest.h>

#include <regex>

using namespace tessaroon::test;

namespace tessaroon
{

using P = MyPluginProcessor;

namespace
{
    constexpr int oneBarInt = static_cast<int> (TakeRig::oneBar);

    /** A constant level on every channel; only within [from, to) of the run when to > from. */
    std::function<float (juce::int64, int)> constantSignal (float level, juce::int64 from = 0, juce::int64 to = -1)
    {
        return [=] (juce::int64 i, int) { return (to <= from || (i >= from && i < to)) ? level : 0.0f; };
    }

    class TakeCycleBlockSizes : public ::testing::TestWithParam<int>
    {
    };
}

//==============================================================================
TEST_P (TakeCycleBlockSizes, takesHaveTheirExactLengthAlsoWhenTheHostStopsHalfway)
{
    TakeRig rig (GetParam());
    rig.play();

    // The second take begins exactly one bar in, so the first is complete.
    ASSERT_TRUE (rig.runToBoundary (2));
    EXPECT_EQ (rig.processor.takeCycle.getLastBoundarySample(), oneBar);
    ASSERT_TRUE (rig.waitForJobs());

    const auto first = rig.readTake (0);
    ASSERT_TRUE (first.has_value());
    ASSERT_EQ (first->getNumSamples(), oneBar);
    expectInput (*first, 0, oneBarInt, 0);

    // The host stops half way through the second take: the rest of it is silence.
    rig.runUntilSample (oneBar + oneBar / 2);
    const auto recorded = static_cast<int> (rig.driver.samplesRun - oneBar);
    rig.stopHost();
    ASSERT_TRUE (rig.waitForJobs());

    const auto second = rig.readTake (1);
    ASSERT_TRUE (second.has_value());
    ASSERT_EQ (second->getNumSamples(), oneBar);
    expectInput (*second, 0, recorded, oneBar);
    expectSilence (*second, recorded, oneBarInt);
}

INSTANTIATE_TEST_SUITE_P (TakeCycle, TakeCycleBlockSizes, ::testing::Values (1, 2, 3, 64, 127, 256, 441, 1000, 2048, 4096));

TEST (TakeCycle, takesAlternateBetweenTheRecordersAndTogetherHoldTheInputWithoutAGap)
{
    TakeRig rig (441);
    rig.play();

    for (int take = 1; take <= 4; ++take)
    {
        // A take has ended once the next one has begun; its recorder keeps it one take longer.
        ASSERT_TRUE (rig.runToBoundary (take + 1));
        ASSERT_TRUE (rig.waitForJobs());
        EXPECT_EQ (rig.processor.currentRecorder, take % 2) << "take " << take + 1;

        const auto audio = rig.readTake ((take - 1) % 2);
        ASSERT_TRUE (audio.has_value());
        ASSERT_EQ (audio->getNumSamples(), oneBar);
        expectInput (*audio, 0, oneBarInt, (take - 1) * oneBar);
    }

    const auto& cycle = rig.processor.takeCycle;
    EXPECT_EQ (cycle.getSamplesRecorded(), rig.driver.samplesRun);
    EXPECT_EQ (cycle.getRecorder (0).getOverrunCount() + cycle.getRecorder (1).getOverrunCount(), 0);
}

TEST (TakeCycle, theEndOfATakeFadesIntoTheInputBeforeItsStart)
{
    struct Case
    {
        bool on;
        double seconds;
        int fadeLength;
    };

    for (const auto& c : { Case { true, 0.05, 2400 }, Case { false, 0.05, 0 }, Case { true, 0.0, 0 } })
    {
        TakeRig rig;
        rig.processor.crossFadeOn = c.on;
        rig.processor.crossFadeLengthInSec = c.seconds;
        rig.play();

        // The second take, [oneBar, 2 · oneBar), is whole once the third has begun.
        ASSERT_TRUE (rig.runToBoundary (3));
        ASSERT_TRUE (rig.waitForJobs());
        const auto take = rig.readTake (1);
        ASSERT_TRUE (take.has_value());

        const int fadeStart = oneBarInt - c.fadeLength;
        expectInput (*take, 0, fadeStart, oneBar);

        // Linearly from the take's own input into the input just before its first sample.
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int t = 0; t < c.fadeLength; ++t)
            {
                const double weight = static_cast<double> (t) / c.fadeLength;
                const double expected = BlockDriver::inputAt (oneBar - c.fadeLength + t, ch) * weight
                                        + BlockDriver::inputAt (oneBar + fadeStart + t, ch) * (1.0 - weight);
                ASSERT_NEAR (take->getSample (ch, fadeStart + t), expected, 1.0e-6) << "fade position " << t;
            }
        }

        if (c.fadeLength == 0)
        {
            EXPECT_EQ (take->getSample (0, oneBarInt - 1), BlockDriver::inputAt (2 * oneBar - 1, 0));
        }
    }
}

TEST (TakeCycle, aTakeOneSampleLongerThanItsBarEndsOnTheInputThatFollowsNotOnSilence)
{
    // At 130 bpm a bar is 88615.38 samples: takes are 88616 long, while their boundaries fall on
    // the nearest sample, so every other take has only 88615 samples before the next begins.
    TakeRig rig (441);
    rig.processor.autoSaveOnEnd = true;
    rig.driver.head.play (0.0, 130.0);
    constexpr int takeLength = 88616;

    std::vector<juce::int64> starts;

    for (int boundary = 1; boundary <= 4; ++boundary)
    {
        ASSERT_TRUE (rig.runToBoundary (boundary));
        starts.push_back (rig.processor.takeCycle.getLastBoundarySample());
    }

    ASSERT_TRUE (rig.waitForJobs());
    ASSERT_NE (starts[1] - starts[0], starts[2] - starts[1]) << "the boundaries fall a sample apart";

    for (int take = 0; take < 3; ++take)
    {
        const auto name = "loop" + juce::String (take).paddedLeft ('0', 3) + "(1)-130.wav";
        const auto audio = rig.readSaved (name);
        ASSERT_TRUE (audio.has_value()) << name;
        ASSERT_EQ (audio->getNumSamples(), takeLength) << name;

        // The last sample is the input's, also where the next take has already begun.
        expectInput (*audio, 0, takeLength, starts[static_cast<size_t> (take)]);
    }
}

TEST (TakeCycle, aTakeThatNeverRisesAboveTheThresholdIsNeitherSavedNorHandedOn)
{
    struct Case
    {
        double threshold;
        bool kept;
    };

    // A constant 0.5 has an RMS level of exactly 0.5: at the threshold it is not signal.
    for (const auto& c : { Case { 0.5, false }, Case { 0.49, true } })
    {
        TakeRig rig;
        auto& p = rig.processor;
        p.autoSaveOnEnd = true;
        p.rec1LoadToPlay = true;
        p.silenceThreshold = c.threshold;
        p.getParam (P::silenceThresholdIndex)->notifyValueChanged (true, PluginParameters::ChangeSource::program);
        rig.driver.signal = constantSignal (0.5f);
        rig.play();

        ASSERT_TRUE (rig.runToBoundary (2));
        ASSERT_TRUE (rig.waitForJobs());

        EXPECT_EQ (p.currentRecorder, c.kept ? 1 : 0) << "a dropped take's recorder records the next one";
        EXPECT_EQ (p.rec1LoadToPlay, ! c.kept) << "handed on to the player";
        EXPECT_EQ (rig.savedNames(), c.kept ? juce::StringArray ("loop000(1)-120.wav") : juce::StringArray()) << c.threshold;
    }
}

TEST (TakeCycle, aTakeWithLessThanATenthOfASecondOfSignalIsSavedOnlyOnRequest)
{
    struct Case
    {
        int signalSamples;
        bool rec1Save;
        bool saved;
    };

    for (const auto& c : { Case { 2400, false, false }, Case { 2400, true, true }, Case { 9600, false, true } })
    {
        TakeRig rig;
        rig.processor.autoSaveOnEnd = true;
        rig.processor.rec1Save = c.rec1Save;

        // Silence, then signal only in the last samples of the first take.
        rig.driver.signal = constantSignal (0.5f, oneBar - c.signalSamples, oneBar);
        rig.play();
        ASSERT_TRUE (rig.runToBoundary (2));
        ASSERT_TRUE (rig.waitForJobs());

        EXPECT_EQ (rig.savedNames().size(), c.saved ? 1 : 0) << c.signalSamples << " " << c.rec1Save;
        EXPECT_FALSE (rig.processor.rec1Save) << "the toggle saves one take";
    }
}

//==============================================================================
TEST (TakeCycle, autoSaveNumbersTakesFrom000AndSkipsTheFirstOfARun)
{
    TakeRig rig;
    rig.processor.autoSaveOnEnd = true;
    rig.processor.ignore1AutoSave = true;
    rig.setTakeBars (4);
    rig.play();

    // Four takes of four bars have ended once the fifth has begun.
    ASSERT_TRUE (rig.runToBoundary (5));
    ASSERT_TRUE (rig.waitForJobs());

    const juce::StringArray expected { "loop000(4)-120.wav", "loop001(4)-120.wav", "loop002(4)-120.wav" };
    ASSERT_EQ (rig.savedNames(), expected);

    for (int i = 0; i < expected.size(); ++i)
    {
        const auto audio = rig.readSaved (expected[i]);
        ASSERT_TRUE (audio.has_value());
        EXPECT_EQ (audio->getNumSamples(), 4 * oneBar);
        // Takes 2, 3 and 4.
        expectInput (*audio, 0, 1000, (i + 1) * 4 * oneBar);
    }

    EXPECT_EQ (rig.processor.getPendingOutputFile(), rig.outputFolder.getChildFile ("loop003(4)-120.wav"))
        << "the name of the next save";
    EXPECT_TRUE (rig.processor.outputFileChanged);
}

TEST (TakeCycle, aStopSavesTheRunningTakeAtFullLengthWhenAsked)
{
    for (const bool autoSaveOnStop : { true, false })
    {
        TakeRig rig;
        rig.processor.autoSaveOnStop = autoSaveOnStop;
        rig.setTakeBars (2);
        rig.play();

        // Stopped after 1.5 bars of a 2-bar take.
        rig.runUntilSample (3 * oneBar / 2);
        rig.stopHost();
        ASSERT_TRUE (rig.waitForJobs());

        if (! autoSaveOnStop)
        {
            EXPECT_TRUE (rig.savedNames().isEmpty());
            continue;
        }

        ASSERT_EQ (rig.savedNames(), juce::StringArray ("loop000(2)-120.wav"));
        const auto audio = rig.readSaved ("loop000(2)-120.wav");
        ASSERT_TRUE (audio.has_value());
        ASSERT_EQ (audio->getNumSamples(), 2 * oneBar);
        expectInput (*audio, 0, 3 * oneBarInt / 2, 0);
        expectSilence (*audio, 3 * oneBarInt / 2, 2 * oneBarInt);
    }
}

TEST (TakeCycle, aTakeWhoseJobCannotBeAskedForIsReportedAndItsFileNotKeptForGood)
{
    CapturingLogger logger;
    TakeRig rig;
    auto& p = rig.processor;
    p.autoSaveOnEnd = true;
    rig.play();
    rig.runUntilSample (oneBar / 2);

    // The courier stops and the requests fill the mailbox, as when it cannot keep up.
    rig.driver.keepUpWithJobs = false;
    p.mailbox.stop();

    while (p.requestJob (JobRequest::of (JobRequest::Kind::refreshOutputName)))
    {
    }

    // The first take ends while no request gets through.
    ASSERT_TRUE (rig.runToBoundary (2));
    const auto firstTake = p.takeCycle.getRecorder (0).getTakeFile (1);
    EXPECT_EQ (p.takeCycle.getTakeJobsRefused(), 1);

    p.deliverRequests();
    EXPECT_TRUE (logger.messages.joinIntoString ("\n").contains ("1 take that ended was not saved")) << logger.messages.joinIntoString ("\n");
    EXPECT_TRUE (p.getStatusText().contains ("1 take that ended was not saved")) << p.getStatusText();

    // Nothing holds it for a job that never comes: it goes once its recorder records again.
    rig.driver.keepUpWithJobs = true;
    ASSERT_TRUE (rig.runToBoundary (3));
    ASSERT_TRUE (rig.waitForJobs());
    EXPECT_FALSE (firstTake.exists());
    EXPECT_EQ (rig.savedNames(), juce::StringArray ("loop000(1)-120.wav")) << "the second take, saved as it ended";
}

TEST (TakeCycle, rec1SaveSavesOneTakeAndFallsBack)
{
    TakeRig rig;
    rig.processor.rec1Save = true;
    rig.play();

    ASSERT_TRUE (rig.runToBoundary (4));
    ASSERT_TRUE (rig.waitForJobs());

    EXPECT_FALSE (rig.processor.rec1Save);
    ASSERT_EQ (rig.savedNames(), juce::StringArray ("loop000(1)-120.wav"));
    const auto audio = rig.readSaved ("loop000(1)-120.wav");
    ASSERT_TRUE (audio.has_value());
    expectInput (*audio, 0, oneBarInt, 0);
}

TEST (TakeCycle, recResetStartsAFreshTakeAtTheNextBarAndDropsTheInterruptedOne)
{
    TakeRig rig;
    auto& p = rig.processor;
    p.autoSaveOnEnd = true;
    rig.setTakeBars (4);
    rig.play();

    rig.runUntilSample (3 * oneBar / 2);
    p.getParam (P::recResetIndex)->setValueFromVar (true, nullptr, false, PluginParameters::ChangeSource::userInterface);
    ASSERT_TRUE (p.restartTakeAtNextBar);

    // The next bar line of the take, two bars in.
    ASSERT_TRUE (rig.runToBoundary (2));
    EXPECT_EQ (p.takeCycle.getLastBoundarySample(), 2 * oneBar);
    EXPECT_EQ (p.currentRecorder, 1);
    EXPECT_FALSE (p.recReset);
    EXPECT_FALSE (p.restartTakeAtNextBar);
    EXPECT_EQ (p.takeBeatCounter, 0);

    // The fresh take runs its four bars and is the first one saved.
    ASSERT_TRUE (rig.runToBoundary (3));
    EXPECT_EQ (p.takeCycle.getLastBoundarySample(), 6 * oneBar);
    ASSERT_TRUE (rig.waitForJobs());
    ASSERT_EQ (rig.savedNames(), juce::StringArray ("loop000(4)-120.wav"));

    const auto audio = rig.readSaved ("loop000(4)-120.wav");
    ASSERT_TRUE (audio.has_value());
    expectInput (*audio, 0, 1000, 2 * oneBar);
}

TEST (TakeCycle, aLoopLoadedWhileRunningGivesItsBarsToEveryLaterTakeInStepWithTheLoop)
{
    // One-bar takes over a two-bar loop; a four-bar file is loaded in bar 4, so the loop
    // boundary at bar 4 takes it over and the takes become four bars long from there.
    TakeRig rig;
    auto& p = rig.processor;
    p.autoSaveOnEnd = true;
    p.sendToRec = false;
    p.playBars = 2;
    rig.setTakeBars (1);
    rig.play();
    rig.runUntilSample (7 * oneBar / 2);

    const auto loopSample = [] (int i) { return 0.125f + static_cast<float> (i) * 1.0e-7f; };
    const auto loopFile = documents ("music").getChildFile ("four bars.wav");
    loadInto (p, writeAudio (loopFile, makeAudio (2, 4 * oneBarInt, loopSample), TakeRig::rate), 4);
    ASSERT_TRUE (p.playerSwitchPending);

    const auto from = rig.driver.samplesRun;
    const auto played = collectLoop (rig.driver, p, 12 * oneBar + 1000 - from);
    const auto playedAt = [&] (juce::int64 sample) { return played[static_cast<size_t> (sample - from)]; };
    EXPECT_EQ (p.takeCycle.getLastBoundarySample(), 12 * oneBar);
    EXPECT_EQ (p.takeCycle.getBoundaryCount(), 7) << "boundaries at bars 0, 1, 2, 3, 4, 8 and 12";
    EXPECT_EQ (p.recBars, 4);

    // The loop restarts where each take begins.
    for (const auto bar : { 8, 12 })
    {
        EXPECT_FLOAT_EQ (playedAt (bar * oneBar - 1), loopSample (4 * oneBarInt - 1)) << "bar " << bar;
        EXPECT_FLOAT_EQ (playedAt (bar * oneBar), loopSample (0)) << "bar " << bar;
    }

    ASSERT_TRUE (rig.waitForJobs());
    const juce::StringArray expected { "loop000(1)-120.wav", "loop000(4)-120.wav", "loop001(1)-120.wav",
                                       "loop001(4)-120.wav", "loop002(1)-120.wav", "loop003(1)-120.wav" };
    ASSERT_EQ (rig.savedNames(), expected);

    for (const int take : { 0, 1 })
    {
        const auto audio = rig.readSaved ("loop00" + juce::String (take) + "(4)-120.wav");
        ASSERT_TRUE (audio.has_value());
        ASSERT_EQ (audio->getNumSamples(), 4 * oneBar);
        expectInput (*audio, 0, 4 * oneBarInt, (4 + 4 * take) * oneBar);
    }
}

TEST (TakeCycle, theTakeHandedToThePlayerIsTheOneThatEndedHoweverLateItsJobRuns)
{
    // Gates that keep the job pool busy until opened, as a slow file job does. They outlive the
    // rig: a gate job that starts only after its gate was opened still finds its event.
    juce::WaitableEvent first, second;
    TakeRig rig;
    auto& p = rig.processor;
    const auto holdPool = [&p] (juce::WaitableEvent& gate) { p.jobPool.addJob ([&gate] { gate.wait (30000); }); };
    p.autoLoad = true;
    p.sendToRec = false;
    rig.driver.keepUpWithJobs = false;
    rig.play();

    // The pool is held over two take boundaries; a second gate stops it after the first take's
    // jobs, while recorder 0 already records the third take.
    holdPool (first);
    ASSERT_TRUE (rig.runToBoundary (2));
    EXPECT_FALSE (p.jobsIdle()); // hands the first take's jobs to the pool
    holdPool (second);
    ASSERT_TRUE (rig.runToBoundary (3));
    rig.runUntilSample (2 * oneBar + oneBar / 2);
    EXPECT_FALSE (p.jobsIdle());

    const auto handedOver = [&] (juce::int64 firstSample)
    {
        const int slot = p.pendingPlayerIndex;
        ASSERT_GE (slot, 0);
        const auto audio = readWav (p.playerFile (slot));
        ASSERT_TRUE (audio.has_value());
        ASSERT_EQ (audio->getNumSamples(), oneBar);
        expectInput (*audio, 0, oneBarInt, firstSample);
    };

    first.signal();
    ASSERT_TRUE (pumpUntil ([&] { return p.pendingPlayerIndex >= 0; }, 20000));
    handedOver (0);

    second.signal();
    ASSERT_TRUE (rig.waitForJobs());
    handedOver (oneBar);

    // The next block plays the second take.
    rig.driver.runBlock();
    EXPECT_EQ (p.pendingPlayerIndex, -2);
    EXPECT_EQ (readWav (p.playerFile (p.currentPlayer))->getSample (0, 0), BlockDriver::inputAt (oneBar, 0));
}

//==============================================================================
TEST (TakeCycle, takesRecordTheInputAsRoutedScaledOrMuted)
{
    struct Case
    {
        const char* what;
        signed char inputMode;
        float recGain;
        bool recMute;
        int channels;
        int sourceChannel; // -1: each channel its own
        float gain;
    };

    const Case cases[] {
        { "both channels", 0, 1.0f, false, 2, -1, 1.0f },
        { "left only", 1, 1.0f, false, 1, 0, 1.0f },
        { "right only", 2, 1.0f, false, 1, 1, 1.0f },
        { "half the gain", 0, 0.5f, false, 2, -1, 0.5f },
        { "muted", 0, 1.0f, true, 2, -1, 0.0f },
    };

    for (const auto& c : cases)
    {
        TakeRig rig;
        rig.processor.inputMode = c.inputMode;
        rig.processor.recGain = c.recGain;
        rig.processor.recMute = c.recMute;
        rig.play();

        while (rig.driver.samplesRun < oneBar / 2)
        {
            const auto& out = rig.driver.runBlock();
            ASSERT_EQ (out.getSample (1, 7), BlockDriver::inputAt (rig.driver.samplesRun - 480 + 7, 1))
                << c.what << ": the outputs keep the input";
        }

        const auto recorded = rig.driver.samplesRun;
        rig.stopHost();
        ASSERT_TRUE (rig.waitForRecorder (0));
        ASSERT_TRUE (rig.waitForJobs());

        // A muted take never carries signal: nobody keeps it, so its silent rest is not written.
        const auto take = rig.readTake (0);
        ASSERT_TRUE (take.has_value()) << c.what;
        ASSERT_EQ (take->getNumChannels(), c.channels) << c.what;
        ASSERT_EQ (take->getNumSamples(), c.recMute ? recorded : oneBar) << c.what;

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < oneBarInt / 2; i += 97)
                ASSERT_EQ (take->getSample (ch, i), c.gain * BlockDriver::inputAt (i, c.sourceChannel < 0 ? ch : c.sourceChannel))
                    << c.what << " channel " << ch << " sample " << i;
    }
}

//==============================================================================
TEST (TakeCycle, aClosedTakeInTheSecondViewGivesANamedDragCopyOfItsLength)
{
    TakeRig rig;
    auto& p = rig.processor;
    rig.play();
    ASSERT_TRUE (rig.runToBoundary (2));
    ASSERT_TRUE (rig.waitForJobs());

    // The views follow a take once its writer has opened its file.
    auto& running = p.recordingThumbnails[0];
    ASSERT_TRUE (pumpUntil ([&] { return running.getTakeFile() == rig.takeFile (1); }, 10000));

    // View 0 shows the take being recorded: nothing to drag yet.
    running.prepareDragCopy();
    EXPECT_EQ (running.getDragFile(), juce::File());

    // View 1 shows the first take, closed.
    auto& previous = p.recordingThumbnails[1];
    EXPECT_EQ (previous.getTakeFile(), rig.takeFile (0));
    EXPECT_GT (previous.getThumbnail().getTotalLength(), 0.0);
    previous.prepareDragCopy();

    const auto copy = previous.getDragFile();
    EXPECT_EQ (copy.getFileName(), "loop(1)-120.wav");
    EXPECT_EQ (copy.getParentDirectory().getParentDirectory(), p.workingFolder.getChildFile ("DragAndDrop"));
    EXPECT_TRUE (std::regex_match (copy.getParentDirectory().getFileName().toStdString(), std::regex (R"(\d{4}(_\d{2}){5}(_\d+)?)")));

    const auto audio = readWav (copy);
    ASSERT_TRUE (audio.has_value());
    ASSERT_EQ (audio->getNumSamples(), oneBar);
    expectInput (*audio, 0, oneBarInt, 0);

    // While takes go to the player automatically, no view offers a drag.
    p.autoLoad = true;
    previous.prepareDragCopy();
    EXPECT_EQ (previous.getDragFile(), juce::File());
}

TEST (TakeCycle, aTakesDragCopyIsOfferedAgainUntilTheNextTakeAndAPressWithoutADragLeavesNone)
{
    TakeRig rig;
    auto& p = rig.processor;
    const auto chosen = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("My Drops");
    const auto root = chosen.getChildFile ("Tessaroon-DragAndDrop");
    p.dragAndDropFolder = chosen.getFullPathName();
    rig.play();
    ASSERT_TRUE (rig.runToBoundary (2));
    ASSERT_TRUE (rig.waitForJobs());
    auto& previous = p.recordingThumbnails[1];

    // A click on the view, no drag: nothing is left in the user's folder.
    test::pressWithoutDrag (previous);
    EXPECT_EQ (filesBelow (root), "");

    // Pressed again and again, the same take offers the one copy.
    previous.prepareDragCopy();
    const auto first = previous.getDragFile();
    ASSERT_TRUE (first.existsAsFile());
    EXPECT_EQ (first.getParentDirectory().getParentDirectory(), root);
    previous.prepareDragCopy();
    EXPECT_EQ (previous.getDragFile(), first);
    EXPECT_EQ (filesBelow (root), first.getRelativePathFrom (root));

    // The view shows the next take: a new copy of it, and the first, never dragged, goes.
    ASSERT_TRUE (rig.runToBoundary (3));
    ASSERT_TRUE (rig.waitForJobs());
    previous.prepareDragCopy();
    const auto second = previous.getDragFile();
    ASSERT_TRUE (second.existsAsFile());
    EXPECT_NE (second.getParentDirectory(), first.getParentDirectory());
    EXPECT_EQ (filesBelow (root), second.getRelativePathFrom (root));
}

} // namespace tessaroon

namespace tessaroon
{

namespace
{
    /** The engine's side of a take cycle run without a processor: requests and reports are kept. */
    class CollectingCycleHost : public TakeCycleHost
    {
    public:
        void handTakeToPlayer (bool, int recorderIndex) override { handedOver.push_back (recorderIndex); }
        bool requestTakeJob (const StopRecorder::Request& request) override
        {
            requests.push_back (request);
            return true;
        }

        OutputClaim claimTakeFile (int bars, double, bool overwrite) override
        {
            return claimOutputFile (folder, "take", "(" + juce::String (bars) + ").wav", Numbering::alwaysFrom000, overwrite);
        }

        void takeSaved (const juce::File& file) override { saved.push_back (file); }
        void askedTakeSaved (const juce::File&) override {}
        void takeNotSaved (const juce::String& message) override { notSaved.add (message); }
        void takeNotWhole (const juce::String& message) override { notSaved.add (message); }
        void takeDropped() noexcept override {}

        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("saved");
        std::vector<StopRecorder::Request> requests;
        std::vector<int> handedOver;
        std::vector<juce::File> saved;
        juce::StringArray notSaved;
    };

    struct SilentObserver : public AudioRecorder::Observer
    {
        void takeOpened (const AudioRecorder&, const AudioRecorder::OpenedTake&) override {}
        void framesWritten (const AudioRecorder&, AudioRecorder::Generation, juce::int64, const juce::AudioBuffer<float>&, int) override {}
    };
}

TEST (TakeCycle, runsOnItsArgumentsAloneAndAsksItsHostForTheJobsAndHandOvers)
{
    CollectingCycleHost host;
    SilentObserver observer;
    TakeCycle cycle (host, observer);
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("takes");
    ASSERT_TRUE (folder.getChildFile ("0").createDirectory() && folder.getChildFile ("1").createDirectory());
    cycle.setTakeFiles (folder.getChildFile ("0/recording.wav"), folder.getChildFile ("1/recording.wav"));
    cycle.prepare (2, 480, 48000.0);
    cycle.setSilenceThreshold (0.0031);
    InputRing ring;
    ring.prepare (2, 48000.0);

    // One bar of 4/4 at 1200 bpm: 9600 samples. The first take of the run is not saved automatically.
    TakeOptions options;
    options.bpm = 1200.0;
    options.bitsPerSample = 32;
    options.autoSaveOnEnd = true;
    options.ignore1AutoSave = true;
    options.loadEndingTake = true;

    juce::AudioBuffer<float> block (2, 480), loop (2, 480);
    loop.clear();
    juce::int64 position = 0;

    const auto runBar = [&]
    {
        for (int done = 0; done < 9600; done += 480, position += 480)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 480; ++i)
                    block.setSample (c, i, BlockDriver::inputAt (position + i, c));

            cycle.scanForSignal (block, 0, 480);
            ring.write (block, 0, 480);
            cycle.write (block, loop, false, 0, 480);
        }
    };

    EXPECT_EQ (cycle.endTake (options, ring, true, false, 0).recorder, 0);
    runBar();
    const auto first = cycle.endTake (options, ring, false, false, 9600);
    EXPECT_EQ (first.recorder, 1);
    EXPECT_TRUE (first.endingTakeKept);
    EXPECT_TRUE (first.firstAutoSaveSkipped);

    options.firstAutoSaveSkipped = first.firstAutoSaveSkipped;
    runBar();
    const auto second = cycle.endTake (options, ring, false, true, 19200);
    EXPECT_EQ (second.recorder, 0);

    ASSERT_EQ (host.requests.size(), 2u);
    EXPECT_FALSE (host.requests[0].save);
    EXPECT_TRUE (host.requests[1].save);
    EXPECT_EQ (host.handedOver, std::vector<int> { 0 }) << "no hand-over where the player changed at the boundary";

    for (const auto& request : host.requests)
    {
        StopRecorder job (cycle.jobHost(), request);
        job.runJob();
    }

    ASSERT_EQ (host.saved.size(), 1u);
    const auto audio = readWav (host.saved[0]);
    ASSERT_TRUE (audio.has_value());
    ASSERT_EQ (audio->getNumSamples(), 9600);
    expectInput (*audio, 0, 9600, 9600);
    cycle.shutdown();
}

} // namespace tessaroon
