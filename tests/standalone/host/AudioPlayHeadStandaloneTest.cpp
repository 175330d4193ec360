// The program's transport as the plug-in sees it: block starts, seconds and ppq while playing, a
// standing position while stopped, advances by each block's actual length, and the tempo of the
// block's start until the plug-in takes a new one over at a take boundary.

#include "host/HostRig.h"

#include <gtest/gtest.h>

using namespace tessaroon;
using namespace tessaroon::test;

namespace
{
    /** Where the play head stood at a block's start. */
    struct Reported
    {
        juce::int64 samples;
        double seconds;
        double ppq;
        double bpm;
        bool playing;
    };

    Reported report (HostRig& rig)
    {
        const auto info = rig.lastPosition();
        return { info.getTimeInSamples().orFallback (-1), info.getTimeInSeconds().orFallback (-1.0),
                 info.getPpqPosition().orFallback (-1.0), info.getBpm().orFallback (-1.0), info.getIsPlaying() };
    }

    /** The transport alone: the plug-in starts no take. */
    struct TransportOnly : ::testing::Test
    {
        TransportOnly() { rig.plugin.startButton = false; }

        Reported runBlock (int numSamples = 0)
        {
            rig.driver.runBlock (numSamples);
            return report (rig);
        }

        HostRig rig;
    };
}

TEST_F (TransportOnly, playingReportsEachBlockStartInSamplesSecondsAndQuarterNotes)
{
    rig.host.getTransport().requestPlaying (true);

    for (juce::int64 expected : { 0, 256, 512, 768 })
    {
        const auto r = runBlock();
        EXPECT_TRUE (r.playing);
        EXPECT_EQ (r.samples, expected);
        EXPECT_DOUBLE_EQ (r.seconds, static_cast<double> (expected) / 48000.0);
        EXPECT_NEAR (r.ppq, static_cast<double> (expected) * 120.0 / 2880000.0, 1.0e-12);
        EXPECT_EQ (r.bpm, 120.0);
    }

    rig.host.getTransport().requestPlaying (false);

    for (int i = 0; i < 3; ++i)
    {
        const auto r = runBlock();
        EXPECT_FALSE (r.playing);
        EXPECT_EQ (r.samples, 1024) << "a stopped transport stays where it stopped";
        EXPECT_NEAR (r.ppq, 1024.0 * 120.0 / 2880000.0, 1.0e-12);
    }
}

TEST_F (TransportOnly, advancesByEachBlocksActualLength)
{
    rig.host.getTransport().requestPlaying (true);

    EXPECT_EQ (runBlock (100).samples, 0);
    // A block four times the prepared size goes through in pieces, each at its own position.
    EXPECT_EQ (runBlock (1024).samples, 100 + 768);
    EXPECT_EQ (runBlock (256).samples, 1124) << "the long block added its length once";
    EXPECT_NEAR (runBlock (37).ppq, 1380.0 * 120.0 / 2880000.0, 1.0e-12);
    EXPECT_EQ (runBlock().samples, 1417);
}

TEST_F (TransportOnly, restartGoesBackToZeroAtTheNextBlock)
{
    rig.host.getTransport().requestPlaying (true);
    rig.runUntilSample (2560);
    rig.host.reset();

    const auto r = runBlock();
    EXPECT_EQ (r.samples, 0);
    EXPECT_EQ (r.ppq, 0.0);
    EXPECT_EQ (runBlock().samples, 256);
}

TEST (HostPlayHead, reportsTheLatchedTempoUntilTheTakeBoundary)
{
    HostRig rig;
    rig.setTakeBars (1);
    rig.play();

    std::vector<Reported> blocks;
    bool bpmChanged = false;

    while (rig.driver.samplesRun < 2 * HostRig::oneBar)
    {
        if (! bpmChanged && rig.driver.samplesRun >= HostRig::oneBar / 2)
        {
            rig.setBpm (90.0);
            bpmChanged = true;
        }

        rig.driver.runBlock();
        blocks.push_back (report (rig));
    }

    ASSERT_EQ (rig.plugin.bpm, 90.0);

    for (const auto& b : blocks)
    {
        // The take ends at 96000, inside the block that starts there; the next block reports 90.
        const double expected = b.samples <= HostRig::oneBar ? 120.0 : 90.0;
        ASSERT_EQ (b.bpm, expected) << "block at " << b.samples;
    }

    // The position runs on without a jump: the ppq grew at each block's own tempo.
    const auto& last = blocks.back();
    const double ppqAtChange = static_cast<double> (HostRig::oneBar + 256) * 120.0 / 2880000.0;
    EXPECT_NEAR (last.ppq, ppqAtChange + static_cast<double> (last.samples - HostRig::oneBar - 256) * 90.0 / 2880000.0, 1.0e-9);
}
