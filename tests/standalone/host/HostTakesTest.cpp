// Takes recorded by the plug-in on the program's own transport: exact lengths in bars, with
// irregular blocks, after a stop, after a restart and across a tempo change.

#include "host/HostRig.h"

#include "LoopFixtures.h"

#include <gtest/gtest.h>

using namespace tessaroon;
using namespace tessaroon::test;
using P = MyPluginProcessor;

namespace
{
    /** A saved take, in the order of recording: its length and the run's sample indices its first and last frames
        were recorded at (read back from the driver's input ramp). */
    struct SavedTake
    {
        juce::String name;
        juce::int64 length;
        juce::int64 firstInput;
        juce::int64 lastInput;
    };

    std::vector<SavedTake> savedTakes (const HostRig& rig)
    {
        std::vector<SavedTake> takes;

        for (const auto& name : rig.savedNames())
        {
            const auto files = rig.outputFolder.findChildFiles (juce::File::findFiles, true, name);
            const auto audio = readAudio (files[0]);

            if (! audio)
                continue;

            const auto& frames = audio->audio;
            takes.push_back ({ name, frames.getNumSamples(), HostRig::inputIndexOf (frames.getSample (0, 0)),
                               HostRig::inputIndexOf (frames.getSample (0, frames.getNumSamples() - 1)) });
        }

        std::sort (takes.begin(), takes.end(), [] (const auto& a, const auto& b) { return a.firstInput < b.firstInput; });
        return takes;
    }

    struct HostTakes : ::testing::Test
    {
        HostTakes()
        {
            rig.setTakeBars (1);
            rig.setParam (P::autoSaveOnEndIndex, true);
        }

        HostRig rig;
    };
}

TEST_F (HostTakes, followOneAnotherExactlyOneBarLong)
{
    rig.play();
    rig.runUntilSample (3 * HostRig::oneBar + HostRig::oneBar / 2);
    ASSERT_TRUE (rig.settle());

    const auto takes = savedTakes (rig);
    ASSERT_EQ (rig.savedNames(), juce::StringArray ({ "loop000(1)-120.wav", "loop001(1)-120.wav", "loop002(1)-120.wav" }));

    for (size_t i = 0; i < takes.size(); ++i)
    {
        EXPECT_EQ (takes[i].length, HostRig::oneBar) << takes[i].name;
        EXPECT_EQ (takes[i].firstInput, static_cast<juce::int64> (i) * HostRig::oneBar) << takes[i].name;
    }
}

TEST_F (HostTakes, keepTheirLengthWithIrregularBlocks)
{
    rig.play();

    for (int i = 0; rig.driver.samplesRun < 3 * HostRig::oneBar + 5000; ++i)
        rig.driver.runBlock (std::array<int, 5> { 100, 1024, 256, 37, 700 }[static_cast<size_t> (i % 5)]);

    ASSERT_TRUE (rig.settle());
    const auto takes = savedTakes (rig);
    ASSERT_EQ (takes.size(), 3u);

    for (size_t i = 0; i < takes.size(); ++i)
    {
        EXPECT_EQ (takes[i].length, HostRig::oneBar) << takes[i].name;
        EXPECT_EQ (takes[i].firstInput, static_cast<juce::int64> (i) * HostRig::oneBar) << takes[i].name;
    }
}

TEST_F (HostTakes, aStopMidTakeStillSavesTheWholeBar)
{
    rig.setParam (P::autoSaveOnEndIndex, false);
    rig.setParam (P::autoSaveOnStopIndex, true);
    rig.play();
    rig.runUntilSample (HostRig::oneBar + HostRig::oneBar / 2);
    rig.host.getTransport().requestPlaying (false);
    rig.runUntilSample (2 * HostRig::oneBar);
    ASSERT_TRUE (rig.settle());

    const auto takes = savedTakes (rig);
    ASSERT_EQ (takes.size(), 1u);
    EXPECT_EQ (takes[0].length, HostRig::oneBar);
    EXPECT_EQ (takes[0].firstInput, HostRig::oneBar) << "the take cut short by the stop";
}

TEST_F (HostTakes, aRestartBeginsItsTakeOnABeat)
{
    rig.play();
    rig.runUntilSample (HostRig::oneBar + 31000);
    const auto restartAt = rig.driver.samplesRun;
    rig.host.reset();
    rig.runUntilSample (restartAt + 2 * HostRig::oneBar + 5000);
    ASSERT_TRUE (rig.settle());

    const auto takes = savedTakes (rig);
    ASSERT_FALSE (takes.empty());
    int afterRestart = 0;

    for (const auto& take : takes)
    {
        EXPECT_EQ (take.length, HostRig::oneBar) << take.name;

        if (take.firstInput >= restartAt)
        {
            ++afterRestart;
            EXPECT_EQ ((take.firstInput - restartAt) % 24000, 0) << take.name << " starts at " << take.firstInput;
        }
    }

    EXPECT_GE (afterRestart, 1);
}

TEST_F (HostTakes, aTempoChangeMidRunGivesWholeTakesAtTheNewTempoWithoutAGapOrAReset)
{
    // 120 -> 90 bpm in the middle of the second take: it ends on its bar, and from there on
    // every take is a bar at 90 bpm, each beginning with the input sample after the last one
    // of the take before. The run goes on all along.
    constexpr juce::int64 barAt90 = 128000;
    bool runStopped = false;
    rig.driver.beforeBlock = [&] { runStopped = runStopped || (rig.driver.samplesRun > 0 && ! rig.plugin.playing); };

    rig.play();
    rig.runUntilSample (HostRig::oneBar + HostRig::oneBar / 2);
    rig.setBpm (90.0);
    rig.runUntilSample (2 * HostRig::oneBar + 3 * barAt90 + HostRig::oneBar / 2);
    ASSERT_TRUE (rig.settle());

    EXPECT_FALSE (runStopped) << "the tempo change reset the run";
    const auto takes = savedTakes (rig);
    ASSERT_EQ (takes.size(), 5u) << rig.savedNames().joinIntoString (", ");

    const char* names[] { "loop000(1)-120.wav", "loop001(1)-120.wav", "loop000(1)-090.wav", "loop001(1)-090.wav",
                          "loop002(1)-090.wav" };

    for (size_t i = 0; i < takes.size(); ++i)
    {
        SCOPED_TRACE (takes[i].name);
        EXPECT_EQ (takes[i].name, names[i]);
        EXPECT_EQ (takes[i].length, i < 2 ? HostRig::oneBar : barAt90);
        EXPECT_EQ (takes[i].lastInput, takes[i].firstInput + takes[i].length - 1);
        EXPECT_EQ (takes[i].firstInput, i == 0 ? 0 : takes[i - 1].lastInput + 1) << "no gap before it";
    }
}
