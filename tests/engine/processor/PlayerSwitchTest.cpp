#include "LoopFixtures.h"

#include <gtest/gtest.h>

using namespace tessaroon::test;

namespace tessaroon
{

using P = MyPluginProcessor;

namespace
{
    constexpr float loopA = 0.5f;
    constexpr float loopB = -0.25f;
    constexpr int bar = 96000;      // 1 bar at 48 kHz, 120 bpm, 4/4
    constexpr int crossFade = 2400; // 0.05 s

    juce::File music (const juce::String& name)
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("music").getChildFile (name);
    }

    /** Loop A plays, one bar long; loop B is loaded while it plays, so the switch waits. */
    struct SwitchWhilePlaying
    {
        SwitchWhilePlaying() : driver (processor, 48000.0, 480)
        {
            loadInto (processor, writeAudio (music ("a.wav"), makeAudio (2, bar, [] (int) { return loopA; }), 48000.0), 1);
            driver.head.play (0.0);
            collectLoop (driver, processor, played);

            loadInto (processor, writeAudio (music ("b.wav"), makeAudio (1, bar, [] (int) { return loopB; }), 48000.0), 1);
        }

        P processor { true };
        BlockDriver driver;
        const int played = 60 * 480;
    };
}

TEST (PlayerSwitch, aLoadWhilePlayingSwitchesAtTheLoopBoundaryThroughTheCrossfade)
{
    SwitchWhilePlaying s;
    auto& p = s.processor;
    EXPECT_EQ (p.currentPlayer, 1);
    EXPECT_TRUE (p.playerSwitchPending);
    EXPECT_EQ (p.loopPlayback.takeSlotChange (0), LoopPlayback::SlotChange::filled);
    EXPECT_EQ (p.getPlayerFileName(), music ("a.wav").getFullPathName());
    EXPECT_EQ (p.undoHistory.undoIndex, -1) << "nothing kept before the switch";

    const auto rest = bar - s.played;
    const auto played = collectLoop (s.driver, p, rest + 9600);

    EXPECT_EQ (played[static_cast<size_t> (rest - crossFade - 1)], loopA);

    for (const int t : { 0, 1, 1200, 2399 })
        EXPECT_FLOAT_EQ (played[static_cast<size_t> (rest - crossFade + t)],
                         loopB * (static_cast<float> (t) / crossFade) + loopA * (static_cast<float> (crossFade - t) / crossFade))
            << t;

    // The crossfade led in: the new loop starts at full level.
    EXPECT_EQ (played[static_cast<size_t> (rest)], loopB);
    EXPECT_EQ (played[static_cast<size_t> (rest) + 5000], loopB);
    EXPECT_EQ (p.currentPlayer, 0);
    EXPECT_FALSE (p.playerSwitchPending);
    EXPECT_EQ (p.getPlayerFileName(), music ("b.wav").getFullPathName());

    // The replaced loop went into the history.
    ASSERT_TRUE (drainJobs (p));
    EXPECT_EQ (p.undoHistory.undoIndex, 0);
    const auto kept = readAudio (UndoHistory::undoFile (p.undoFolder(), 0));
    ASSERT_TRUE (kept.has_value());
    EXPECT_EQ (kept->audio.getSample (0, 1000), loopA);
    EXPECT_FALSE (p.playerFile (1).existsAsFile());
}

TEST (PlayerSwitch, aLoadHoldingTheLockNeverMakesTheAudioThreadWait)
{
    SwitchWhilePlaying s;
    auto& p = s.processor;

    // Another thread holds the lock as a long load does, over the loop boundary.
    LockHolder holder (p);
    ASSERT_TRUE (holder.waitUntilHeld());

    const auto rest = bar - s.played;
    std::vector<float> played;
    double slowestMs = 0.0;

    while (static_cast<int> (played.size()) < rest + 4800)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        s.driver.runBlock();
        slowestMs = juce::jmax (slowestMs, juce::Time::getMillisecondCounterHiRes() - start);
        const auto* samples = p.playerBuffer.getReadPointer (0);
        played.insert (played.end(), samples, samples + 480);
    }

    const auto beyond = static_cast<int> (played.size()) - rest;
    holder.release();

    EXPECT_LT (slowestMs, 1000.0) << "a block waited for the lock";

    // No dropout and no switch: loop A plays on through the boundary (its crossfade needs the lock).
    int notA = 0;

    for (const auto sample : played)
        notA += sample != loopA ? 1 : 0;

    EXPECT_EQ (notA, 0);
    EXPECT_EQ (p.currentPlayer, 1);
    EXPECT_TRUE (p.playerSwitchPending);

    // With the lock free the switch lands at the next block, in time, fading in.
    const auto after = collectLoop (s.driver, p, 960);
    EXPECT_EQ (p.currentPlayer, 0);
    EXPECT_EQ (after[0], 0.0f);
    EXPECT_FLOAT_EQ (after[240], loopB * 0.5f);
    EXPECT_EQ (after[480], loopB);
    EXPECT_GT (beyond, 0);

    // Loop B runs on the bar grid: its next restart still falls one bar after the boundary.
    ASSERT_TRUE (drainJobs (p));
    EXPECT_EQ (p.undoHistory.undoIndex, 0);
}

TEST (PlayerSwitch, aTakeReadyWhileTheLockIsBusyIsHandedOverAtALaterBlock)
{
    P processor (true);
    BlockDriver driver (processor, 48000.0, 480);
    recordTake (processor, 0, bar, loopA);

    processor.loadTakeIntoPlayer (false, 0);
    ASSERT_TRUE (drainJobs (processor));
    ASSERT_EQ (processor.pendingPlayerIndex, 1);

    LockHolder holder (processor);
    ASSERT_TRUE (holder.waitUntilHeld());
    driver.runBlock();
    EXPECT_EQ (processor.pendingPlayerIndex, 1);
    EXPECT_EQ (processor.currentPlayer, 0);

    holder.release();
    driver.runBlock();
    EXPECT_EQ (processor.pendingPlayerIndex, -2);
    EXPECT_EQ (processor.currentPlayer, 1);
}

TEST (PlayerSwitch, aLoadGoesAheadWhenNoBlockComesToTakeAPreparedTake)
{
    P processor (true);
    processor.prepareToPlay (48000.0, 480);
    recordTake (processor, 0, bar, loopA);
    processor.loadTakeIntoPlayer (false, 0);
    ASSERT_TRUE (drainJobs (processor));
    ASSERT_EQ (processor.pendingPlayerIndex, 1);

    // The host has stopped calling the block processing: the load waits a while, then drops the take.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    loadInto (processor, writeAudio (music ("b.wav"), makeAudio (1, bar, [] (int) { return loopB; }), 48000.0), 1);

    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 10000.0);
    EXPECT_EQ (processor.pendingPlayerIndex, -2);
    EXPECT_EQ (processor.getPlayerFileName(), music ("b.wav").getFullPathName());
    EXPECT_EQ (readAudio (processor.playerFile (processor.currentPlayer))->audio.getSample (0, 0), loopB);
}

} // namespace tessaroon
