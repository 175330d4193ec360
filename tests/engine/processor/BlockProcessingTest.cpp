/*
 * Drives MyPluginProcessor one block at a time through BlockDriver and its scripted play head,
 * then reads the processor's fields to check where takes start on the host grid, where take
 * boundaries fall with the host stopped or without ppq, how oversized blocks are split, how a host
 * jump resets the run, when audio passes through untouched, how outputs 3 and 4 and the record
 * buffer are filled, and how tempo and meter changes latch at the next take boundary.
 * runUntilTakeStarts, sameBits and enableOutputs34 are the shared helpers; each test builds its
 * own processor and driver, so no state is shared between tests.
 */
#include "ScriptedPlayHead.h"

#include <engine/timing/BeatGrid.h>
#include <engine/processor/MyPluginProcessor.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace tessaroon::test;

namespace tessaroon
{

using P = MyPluginProcessor;

namespace
{
    /** Where the first take started: block index and offset within it, or -1 when none did. */
    struct StartPoint
    {
        // Both fields stay -1 when no take starts within maxBlocks.
        int block = -1;
        juce::int64 offset = -1;
    };

    StartPoint runUntilTakeStarts (P& processor, BlockDriver& driver, int maxBlocks)
    {
        for (int block = 0; block < maxBlocks; ++block)
        {
            driver.runBlock();

            // position is past the block just run, so position - blockSize is that block's first
            // sample and the difference is the start's offset inside it; this holds only for
            // blocks of driver.blockSize. Example: takeStart 77175 in block 150 of 512 gives 77175
            // - 76800 = 375.
            if (processor.takeRunning)
                return { block, processor.takeStart - (processor.position - driver.blockSize) };
        }

        return {};
    }

    bool sameBits (const float* a, const float* b, int n)
    {
        // Compares the raw bits, so even a sign change of zero or a different NaN counts as a
        // change; n is a count of floats, not bytes.
        return std::memcmp (a, b, sizeof (float) * static_cast<size_t> (n)) == 0;
    }

    void enableOutputs34 (P& processor)
    {
        auto layout = processor.getBusesLayout();
        // Output bus 1 as stereo adds channels 2 and 3 to the block.
        layout.outputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        ASSERT_TRUE (processor.setBusesLayout (layout));
    }
}

TEST (BlockProcessing, takeStartsOnTheHostGrid)
{
    struct Case
    {
        const char* what;
        signed char startMode;
        double startPpq;
        int block;
        juce::int64 offset;
    };

    // At 44100 Hz and 120 bpm a beat is 22050 samples. From ppq 0.5 the next bar (ppq 4) is 3.5
    // beats away, 77175 samples: block 150, offset 375. From ppq 1 it is 66150: block 129, offset
    // 102. The next beat from ppq 0.5 is 11025: block 21, offset 273.
    const Case cases[] {
        { "on a bar", 1, 0.0, 0, 0 },
        { "half a beat in, next bar", 1, 0.5, 150, 375 },
        { "on a beat, next bar", 1, 1.0, 129, 102 },
        { "half a beat in, next beat", 0, 0.5, 21, 273 },
    };

    for (const auto& c : cases)
    {
        P processor (true);
        processor.startMode = c.startMode;
        BlockDriver driver (processor, 44100.0, 512);
        driver.head.play (c.startPpq);

        const auto start = runUntilTakeStarts (processor, driver, 400);
        EXPECT_EQ (start.block, c.block) << c.what;
        EXPECT_EQ (start.offset, c.offset) << c.what;
        EXPECT_EQ (processor.takeCycle.getBoundaryCount(), 1) << c.what;
        EXPECT_TRUE (processor.playing) << c.what;
    }
}

TEST (BlockProcessing, manualModeRunsItsOwnBarsWithTheHostStopped)
{
    // 4096 does not divide 88200, so with that size the boundaries fall inside blocks; 512 checks
    // the same grid with a different split.
    for (const int blockSize : { 512, 4096 })
    {
        P processor (true);
        processor.startMode = 2;
        BlockDriver driver (processor, 44100.0, blockSize);
        driver.head.stop();

        juce::Array<juce::int64> boundaries;

        // Runs one block past 4 × 88200 so that the block holding the fifth boundary has been
        // processed.
        while (driver.samplesRun < 4 * 88200 + blockSize)
        {
            const int before = processor.takeCycle.getBoundaryCount();
            driver.runBlock();

            if (processor.takeCycle.getBoundaryCount() != before)
                boundaries.add (processor.takeCycle.getLastBoundarySample());
        }

        // Boundaries are absolute sample positions, 88200 apart, the first at 0 because manual
        // mode starts at once.
        EXPECT_EQ (boundaries, juce::Array<juce::int64> ({ 0, 88200, 176400, 264600, 352800 })) << blockSize;

        // Every sample from the take's start went to a take.
        EXPECT_EQ (processor.takeCycle.getSamplesRecorded(), driver.samplesRun) << blockSize;
    }
}

TEST (BlockProcessing, blocksLongerThanPreparedRunInPieces)
{
    P processor (true);
    processor.startMode = 2;
    BlockDriver driver (processor, 44100.0, 512);
    driver.head.stop();

    // 3000 is larger than the prepared 512. The loop stops after 59 blocks, at 177000 samples,
    // which already contain the boundary at 176400.
    while (driver.samplesRun < 2 * 88200)
        driver.runBlock (3000);

    // Boundaries at 0, 88200 and 176400, as with blocks of the prepared size.
    EXPECT_EQ (processor.takeCycle.getBoundaryCount(), 3);
    EXPECT_EQ (processor.takeCycle.getLastBoundarySample(), 176400);
    EXPECT_EQ (processor.takeCycle.getSamplesRecorded(), driver.samplesRun);
    // The pieces add up to the whole block, so the engine's position matches the samples handed
    // in.
    EXPECT_EQ (processor.position, driver.samplesRun);
}

TEST (BlockProcessing, aJumpOfTheHostResetsTheRun)
{
    P processor (true);
    BlockDriver driver (processor, 44100.0, 512);
    driver.head.play (0.0);
    // Playing from ppq 0 is on a bar, so the first take starts in block 0.
    ASSERT_EQ (runUntilTakeStarts (processor, driver, 1).block, 0);

    for (int i = 0; i < 10; ++i)
        driver.runBlock();

    // Within 0.15 s of music the host counts as in place.
    driver.head.ppq += 0.25;
    driver.runBlock();
    EXPECT_TRUE (processor.takeRunning);

    // 0.65 quarter notes at 120 bpm are 0.325 s: the run starts over and waits for the next bar.
    driver.head.ppq += 0.65;
    driver.runBlock();
    EXPECT_FALSE (processor.takeRunning);
    EXPECT_FALSE (processor.running);
    // -1 means no beat of a take has been counted since the reset.
    EXPECT_EQ (processor.takeBeatCounter, -1);

    const auto restart = runUntilTakeStarts (processor, driver, 200);
    EXPECT_GE (restart.block, 0);
    // The count includes the first take's start; the reset does not clear it.
    EXPECT_EQ (processor.takeCycle.getBoundaryCount(), 2);
}

TEST (BlockProcessing, theSamePositionTwiceGivesNoBoundary)
{
    P processor (true);
    BlockDriver driver (processor, 44100.0, 512);
    driver.head.play (0.0);
    ASSERT_EQ (runUntilTakeStarts (processor, driver, 1).block, 0);

    // The beat at ppq 1 (sample 22050) falls in block 43.
    while (processor.takeBeatCounter < 1)
        driver.runBlock();

    // 22050 / 512 is 43.07, so the beat lands in block index 43 and 44 blocks have run when the
    // counter reaches 1.
    ASSERT_EQ (driver.samplesRun, 44 * 512);
    // Moves the head back by one block in ppq (512 samples at 120 bpm, about 0.0232), so the next
    // block reports the position already seen.
    driver.head.ppq -= 512 * 120.0 / (60.0 * 44100.0);
    driver.runBlock();
    EXPECT_EQ (processor.takeBeatCounter, 1);
    EXPECT_TRUE (processor.takeRunning);
}

TEST (BlockProcessing, withoutAPositionTheInputPassesThroughUntouched)
{
    enum class Head { none, silent, stopped };

    for (const auto head : { Head::none, Head::silent, Head::stopped })
    {
        P processor (true);
        BlockDriver driver (processor, 48000.0, 256);
        // Only Head::silent has a play head that reports no position; Head::stopped reports a
        // stopped transport at ppq 3.3, and Head::none removes the play head below.
        driver.head.reportsPosition = head != Head::silent;
        driver.head.stop (3.3);

        if (head == Head::none)
            processor.setPlayHead (nullptr);

        juce::AudioBuffer<float> input (2, 256);
        juce::Random random (7);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                input.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

        juce::AudioBuffer<float> buffer (input);
        juce::MidiBuffer midi;
        // Calls processBlock directly rather than through the driver, so the block holds exactly
        // the random input built above.
        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE (sameBits (buffer.getReadPointer (ch), input.getReadPointer (ch), 256)) << static_cast<int> (head);

        EXPECT_FALSE (processor.takeRunning);
    }
}

TEST (BlockProcessing, outputs34AreClearedOrCarryTheInput)
{
    struct Case
    {
        bool inputTo34;
        signed char inputMode;
        float gain3, gain4;
        int source3, source4;
    };

    // With inputTo34 off both channels are cleared despite the driver's 9.0 fill. Mode 0 sends
    // left to 3 and right to 4 at unity; modes 1 and 2 send left or right alone to both at 1/√2.
    const Case cases[] {
        { false, 0, 0.0f, 0.0f, 0, 1 },
        { true, 0, 1.0f, 1.0f, 0, 1 },
        { true, 1, 0.70710677f, 0.70710677f, 0, 0 },
        { true, 2, 0.70710677f, 0.70710677f, 1, 1 },
    };

    for (const auto& c : cases)
    {
        P processor (true);
        enableOutputs34 (processor);
        processor.inputTo34 = c.inputTo34;
        processor.inputMode = c.inputMode;
        BlockDriver driver (processor, 48000.0, 128);
        ASSERT_TRUE (processor.outputs34Available);
        driver.head.stop();

        // The driver fills channels 2 and 3 with 9.0 before every block, as a wrapper might.
        for (int block = 0; block < 2; ++block)
        {
            auto& out = driver.runBlock();
            ASSERT_EQ (out.getNumChannels(), 4);

            for (int i = 0; i < 128; ++i)
            {
                // at is the absolute input sample of index i, since samplesRun already counts this
                // block.
                const auto at = driver.samplesRun - 128 + i;
                EXPECT_EQ (out.getSample (2, i), c.gain3 * BlockDriver::inputAt (at, c.source3)) << i;
                EXPECT_EQ (out.getSample (3, i), c.gain4 * BlockDriver::inputAt (at, c.source4)) << i;
            }
        }
    }
}

TEST (BlockProcessing, recordedInputFollowsModeGainAndMute)
{
    struct Case
    {
        signed char inputMode;
        bool recMute;
        float recGain;
        int channels;
        float expectedLeft;
    };

    // Modes 1 and 2 record one channel, taken from input 0 or 1; recGain scales the recording and
    // recMute silences it.
    const Case cases[] {
        { 0, false, 1.0f, 2, 1.0f }, { 1, false, 1.0f, 1, 1.0f }, { 2, false, 1.0f, 1, 1.0f },
        { 0, false, 0.5f, 2, 0.5f }, { 0, true, 1.0f, 2, 0.0f },
    };

    for (const auto& c : cases)
    {
        P processor (true);
        processor.inputMode = c.inputMode;
        processor.recMute = c.recMute;
        processor.recGain = c.recGain;
        BlockDriver driver (processor, 48000.0, 64);
        driver.head.stop();
        const auto& out = driver.runBlock();

        ASSERT_EQ (processor.recordBuffer.getNumChannels(), c.channels);
        const int source = c.inputMode == 2 ? 1 : 0;
        EXPECT_EQ (processor.recordBuffer.getSample (0, 10), c.expectedLeft * BlockDriver::inputAt (10, source));

        // The outputs keep the input whatever is recorded.
        EXPECT_EQ (out.getSample (0, 10), BlockDriver::inputAt (10, 0));
    }
}

TEST (TempoSync, followsTheHostAndLatchesAtTheNextTakeBoundary)
{
    P processor (true);
    processor.playBars = 4;
    processor.recBars = 1;
    processor.latchSettings();
    BlockDriver driver (processor, 48000.0, 480);
    driver.head.play (0.0);
    // Starting at ppq 0 starts the first take in block 0.
    runUntilTakeStarts (processor, driver, 1);

    // 3/4 while running: the parameters follow at once, the working values at the next take.
    driver.head.numerator = 3;
    driver.runBlock();
    EXPECT_EQ (processor.timeSigNum, 3);
    EXPECT_EQ (processor.currentTimeSigNum, 4);
    EXPECT_EQ (processor.playBars, 4);

    const int boundaries = processor.takeCycle.getBoundaryCount();

    while (processor.takeCycle.getBoundaryCount() == boundaries)
        driver.runBlock();

    EXPECT_EQ (processor.currentTimeSigNum, 3);
    // playBars moves from 4 to 5 only when the 3/4 meter is latched at the boundary.
    EXPECT_EQ (processor.playBars, 5);
}

TEST (TempoSync, aSlowerTempoShortensTakesToKeepTheirLengthUnlessALoadSetIt)
{
    struct Case
    {
        bool fromLoad;
        int bars;
        juce::int64 takeLength; // the bars at 90 bpm, 48 kHz
    };

    // 4 bars at 120 bpm last 8 s. At 90 bpm a bar is 2.667 s, so 3 bars keep 8 s (384000 samples
    // at 48 kHz); a bpm set by a load keeps 4 bars, 512000 samples.
    for (const auto& c : { Case { false, 3, 384000 }, Case { true, 4, 512000 } })
    {
        P processor (true);
        processor.playBars = processor.recBars = 4;
        processor.latchSettings();
        BlockDriver driver (processor, 48000.0, 960);
        driver.head.play (0.0);
        runUntilTakeStarts (processor, driver, 1);

        driver.head.bpm = 90.0;
        processor.bpmSetByLoad = c.fromLoad;
        driver.runBlock();
        EXPECT_EQ (processor.bpm, 90.0);
        // bpm follows the host within the block, while currentBpm keeps 120 until the next take
        // boundary.
        EXPECT_EQ (processor.currentBpm, 120.0);

        while (processor.takeCycle.getBoundaryCount() < 2)
            driver.runBlock();

        EXPECT_EQ (processor.currentBpm, 90.0);
        EXPECT_FALSE (processor.bpmSetByLoad);
        EXPECT_EQ (processor.recBars, c.bars) << c.fromLoad;
        EXPECT_EQ (processor.playBars, c.bars) << c.fromLoad;
        EXPECT_EQ (processor.takeBars, c.bars) << c.fromLoad;
        EXPECT_EQ (processor.takeCycle.getRecorder (processor.currentRecorder).getTakeLength(), c.takeLength) << c.fromLoad;
    }
}

TEST (TempoSync, aHostWithoutPpqStillRunsOnItsGrid)
{
    P processor (true);
    BlockDriver driver (processor, 48000.0, 512);
    driver.head.reportsPpq = false;
    driver.head.play (0.0);

    // Without ppq the take still starts in block 0.
    const auto start = runUntilTakeStarts (processor, driver, 1);
    EXPECT_EQ (start.block, 0);

    // Then nothing more from the host for a while (as JUCE's LV2 wrapper does).
    driver.head.reportsPosition = false;

    while (driver.samplesRun < 96000 + 512)
        driver.runBlock();

    EXPECT_EQ (processor.takeCycle.getBoundaryCount(), 2);
    // 96000 samples are 2 s, one 4/4 bar at 120 bpm and 48 kHz, so the second boundary lands on
    // the grid although the host has stopped reporting.
    EXPECT_EQ (processor.takeCycle.getLastBoundarySample(), 96000);
}

} // namespace tessaroon
