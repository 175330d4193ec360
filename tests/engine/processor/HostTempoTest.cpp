#include "ScriptedPlayHead.h"

#include <engine/processor/MyPluginProcessor.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace tessaroon::test;

namespace tessaroon
{

using P = MyPluginProcessor;

namespace
{
    /** The take boundaries seen while running blocks up to `samples`, counted in samples of the
        run (the processor counts them on the host's grid, which a rounding host shifts). */
    juce::Array<juce::int64> boundariesUpTo (P& processor, BlockDriver& driver, juce::int64 samples)
    {
        juce::Array<juce::int64> boundaries;

        while (driver.samplesRun < samples)
        {
            const int before = processor.takeCycle.getBoundaryCount();
            driver.runBlock();

            if (processor.takeCycle.getBoundaryCount() != before)
                boundaries.add (driver.samplesRun + processor.takeCycle.getLastBoundarySample() - processor.position);
        }

        return boundaries;
    }

    int countContaining (const juce::StringArray& messages, const juce::String& text)
    {
        int count = 0;

        for (const auto& message : messages)
            count += message.contains (text) ? 1 : 0;

        return count;
    }
}

TEST (HostTempo, barsFallOnTheirSampleUnderAHostThatRoundsItsPosition)
{
    // 97.5 bpm in 3/4 at 48 kHz: a bar every 88615.38 samples. The host rounds its ppq to 1/1920
    // of a quarter note at every 1024-sample block, which is up to 7 samples off.
    P processor (true);
    processor.startMode = 1;
    BlockDriver driver (processor, 48000.0, 1024);
    driver.head.play (0.0, 97.5, 3, 4);
    driver.head.ppqStep = 1.0 / 1920.0;

    const double barLength = 3 * 240.0 * 48000.0 / (4 * 97.5);
    const auto boundaries = boundariesUpTo (processor, driver, 40 * 88616);
    ASSERT_GE (boundaries.size(), 39);

    for (int bar = 0; bar < boundaries.size(); ++bar)
        EXPECT_LE (std::abs (static_cast<double> (boundaries[bar]) - bar * barLength), 1.0) << "bar " << bar;

    // Every sample from the first bar line on went to a take.
    EXPECT_EQ (processor.takeCycle.getSamplesRecorded(), driver.samplesRun);
}

TEST (HostTempo, aHostWithoutTempoRunsTheManualModeOnTheEnginesTempo)
{
    P processor (true);
    processor.startMode = 2;
    BlockDriver driver (processor, 44100.0, 512);
    driver.head.play (0.0);
    driver.head.reportsTempo = false;
    driver.head.reportsPpq = false;

    // 120 bpm in 4/4, the engine's own: a bar every 88200 samples from the first sample.
    EXPECT_EQ (boundariesUpTo (processor, driver, 2 * 88200 + 512), juce::Array<juce::int64> ({ 0, 88200, 176400 }));
    EXPECT_EQ (processor.bpm, 120.0);
}

TEST (HostTempo, hostStartModesWaitForATempoAndSaySoOnce)
{
    CapturingLogger logger;
    P processor (true);
    processor.startMode = 1;
    BlockDriver driver (processor, 44100.0, 512);
    driver.head.play (0.0);
    driver.head.reportsTempo = false;

    EXPECT_TRUE (boundariesUpTo (processor, driver, 3 * 88200).isEmpty());
    EXPECT_FALSE (processor.playing);
    EXPECT_EQ (countContaining (logger.messages, "sends no tempo"), 1);

    // Once the host sends a tempo the run starts at its next bar.
    driver.head.reportsTempo = true;
    driver.head.ppq = 2.0;
    const auto boundaries = boundariesUpTo (processor, driver, driver.samplesRun + 88200);
    ASSERT_EQ (boundaries.size(), 1);
    EXPECT_EQ (countContaining (logger.messages, "sends no tempo"), 1);
}

TEST (HostTempo, theWaitForTheHostsTempoIsPublishedForTheEditor)
{
    struct Case
    {
        const char* description;
        int startMode;
        bool startButton, reportsPosition, reportsTempo, playing;
        bool waits;
    };

    const Case cases[] {
        { "host bar, playing without a tempo", 1, true, true, false, true, true },
        { "host beat, playing without a tempo", 0, true, true, false, true, true },
        { "host bar, no position at all", 1, true, false, false, false, true },
        { "host bar, playing with a tempo", 1, true, true, true, true, false },
        { "host bar, stopped without a tempo", 1, true, true, false, false, false },
        { "manual, playing without a tempo", 2, true, true, false, true, false },
        { "Play off", 1, false, true, false, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        P processor (true);
        processor.startMode = static_cast<signed char> (c.startMode);
        processor.startButton = c.startButton;
        BlockDriver driver (processor, 44100.0, 512);
        driver.head.play (0.0);
        driver.head.playing = c.playing;
        driver.head.reportsPosition = c.reportsPosition;
        driver.head.reportsTempo = c.reportsTempo;

        for (int block = 0; block < 4; ++block)
            driver.runBlock();

        EXPECT_EQ (processor.waitingForHostTempo.load(), c.waits);
    }
}

TEST (HostTempo, theWaitEndsWhenTheTempoComesOrTheHostGoes)
{
    P processor (true);
    processor.startMode = 1;
    BlockDriver driver (processor, 44100.0, 512);
    driver.head.play (0.0);
    driver.head.reportsTempo = false;

    driver.runBlock();
    ASSERT_TRUE (processor.waitingForHostTempo);

    driver.head.reportsTempo = true;
    driver.runBlock();
    EXPECT_FALSE (processor.waitingForHostTempo) << "the tempo came";

    // A host whose timebase master goes away mid-run: the engine keeps the tempo it has.
    driver.head.reportsTempo = false;
    driver.runBlock();
    EXPECT_FALSE (processor.waitingForHostTempo);

    P other (true);
    other.startMode = 1;
    BlockDriver otherDriver (other, 44100.0, 512);
    otherDriver.head.play (0.0);
    otherDriver.head.reportsTempo = false;
    otherDriver.runBlock();
    ASSERT_TRUE (other.waitingForHostTempo);
    other.releaseResources();
    EXPECT_FALSE (other.waitingForHostTempo) << "no blocks, nothing waits";
}

TEST (HostTempo, aTempoTakenOverAtATakeBoundaryLetsTheHostsRunGoOnWithoutAGap)
{
    // A play head that reports the engine's own working tempo, snapshot at each block's start and
    // moved on over the block at that tempo, as Tessaroon's program does: the new tempo reaches
    // it one block after the take boundary where the engine took it over.
    const struct
    {
        double from, to;
        juce::int64 barBefore, barAfter; // 4/4 at 48 kHz
    } cases[] {
        { 120.0, 90.0, 96000, 128000 },
        { 120.0, 150.0, 96000, 76800 },
        { 90.0, 120.0, 128000, 96000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to));
        P processor (true);
        processor.startMode = 0;
        processor.bpmSync = false;
        processor.bpm = c.from;
        processor.latchSettings();

        BlockDriver driver (processor, 48000.0, 256);
        driver.head.play (0.0, c.from);
        driver.beforeBlock = [&] { driver.head.bpm = processor.currentBpm; };

        // Three takes at the old tempo; the new one is asked for in the middle of the third.
        auto boundaries = boundariesUpTo (processor, driver, 2 * c.barBefore + c.barBefore / 2);
        ASSERT_EQ (boundaries.size(), 3);
        processor.bpm = c.to;

        bool stoppedOnce = false;
        driver.beforeBlock = [&]
        {
            driver.head.bpm = processor.currentBpm;
            stoppedOnce = stoppedOnce || ! processor.playing;
        };

        boundaries.addArray (boundariesUpTo (processor, driver, 3 * c.barBefore + 3 * c.barAfter + 256));
        EXPECT_FALSE (stoppedOnce) << "the run was not reset";
        ASSERT_EQ (boundaries.size(), 7);

        for (int i = 1; i < boundaries.size(); ++i)
            EXPECT_EQ (boundaries[i] - boundaries[i - 1], i <= 3 ? c.barBefore : c.barAfter) << "take " << i;

        EXPECT_EQ (processor.currentBpm, c.to);
        // Every sample from the first boundary on went to a take.
        EXPECT_EQ (processor.takeCycle.getSamplesRecorded(), driver.samplesRun - boundaries[0]);
    }
}

} // namespace tessaroon
