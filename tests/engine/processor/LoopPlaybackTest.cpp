/*
 * Tests the loop player inside the processor: a WAV whose samples follow a known function is
 * written, loaded as a loop of a given number of bars, and played by a block driver from ppq 0 at
 * 120 bpm. Each test then compares the collected output, sample by sample, with that function at
 * the position the bar grid predicts. The checks cover restarts, the opening fade, beat and bar
 * shifts, files shorter than the loop, gain and mute, and loop lengths beyond 32 bits.
 */
#include "LoopFixtures.h"

#include <gtest/gtest.h>

using namespace tessaroon::test;

namespace tessaroon
{

using P = MyPluginProcessor;

namespace
{
    // Every case writes to the same default name, so each load replaces the file of the one
    // before.
    juce::File loopFile (const juce::String& name = "loop.wav")
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("loops").getChildFile (name);
    }

    /** A processor prepared at rate with a loop of `bars` bars whose file holds `length` samples
        of value (i), playing from ppq 0 at 120 bpm in num/den. */
    struct PlayingLoop
    {
        // The time signature is set and latched before the load and before play starts.
        PlayingLoop (double rate, int num, int den, int bars, int length, const std::function<float (int)>& value, int blockSize = 480)
            : driver (processor, rate, blockSize)
        {
            processor.timeSigNum = num;
            processor.timeSigDen = den;
            processor.latchSettings();
            loadInto (processor, writeAudio (loopFile(), makeAudio (2, length, value), rate), bars);
            driver.head.play (0.0, 120.0, num, den);
        }

        // Declared before driver, so it is built first; the driver's initialiser takes it by
        // reference.
        P processor { true };
        BlockDriver driver;
    };
}

TEST (LoopPlayer, restartsOnTheBarGrid)
{
    struct Case
    {
        const char* what;
        double rate;
        int num, den, bars;
        int loopLength;
    };

    // One 4/4 bar at 120 bpm is 2 s: 96000 at 48 kHz, 2 × 88200 = 176400 at 44.1 kHz, and 7/8 is
    // 1.75 s, 77175 samples.
    const Case cases[] {
        { "1 bar at 48 kHz", 48000.0, 4, 4, 1, 96000 },
        { "2 bars at 44.1 kHz", 44100.0, 4, 4, 2, 176400 },
        { "7/8 at 44.1 kHz (7 · 4 / 8 quarter notes)", 44100.0, 7, 8, 1, 77175 },
    };

    for (const auto& c : cases)
    {
        // The file is longer than the loop: what lies beyond the bars never plays.
        PlayingLoop loop (c.rate, c.num, c.den, c.bars, c.loopLength + 3000, ramp);
        const auto played = collectLoop (loop.driver, loop.processor, 3 * c.loopLength);

        int wrong = 0;

        for (size_t j = 0; j < played.size(); ++j)
            wrong += played[j] != ramp (static_cast<int> (j % static_cast<size_t> (c.loopLength))) ? 1 : 0;

        EXPECT_EQ (wrong, 0) << c.what;
        // The restart sample and the one before pin the wrap exactly at loopLength, so the 3000
        // extra file samples never sound.
        EXPECT_EQ (played[static_cast<size_t> (c.loopLength)], 0.0f) << c.what;
        EXPECT_EQ (played[static_cast<size_t> (c.loopLength) - 1], ramp (c.loopLength - 1)) << c.what;
    }
}

TEST (LoopPlayer, fadesInAtTheStartButNotAtEachRestart)
{
    PlayingLoop loop (48000.0, 4, 4, 1, 96000, [] (int) { return 0.5f; });
    const auto played = collectLoop (loop.driver, loop.processor, 96000 + 960);

    // The start fades in linearly over one 480-sample block: sample 240 is 0.25.
    for (int k = 0; k < 480; ++k)
        ASSERT_EQ (played[static_cast<size_t> (k)], 0.5f * (static_cast<float> (k) / 480.0f)) << k;

    EXPECT_EQ (played[480], 0.5f);
    // The restart at 96000 comes at full level, with no second fade.
    EXPECT_EQ (played[96000], 0.5f);
    EXPECT_EQ (played[96001], 0.5f);
}

TEST (LoopPlayer, aBeatShiftJumpsAheadWithAFadeAndMovesTheNextRestart)
{
    struct Case
    {
        const char* what;
        std::vector<int> triggers;
        int beats;
    };

    const Case cases[] {
        { "+1 beat", { P::playPlus1BeatsIndex }, 1 },
        { "two +1 beats before a block make one jump", { P::playPlus1BeatsIndex, P::playPlus1BeatsIndex }, 2 },
        // Far beyond the loop's length: -161 beats of a 4-beat loop land where -1 beat does.
        { "-40 bars and -1 beat", { 10, P::playMinus4BarsIndex, 1, P::playMinus1BeatsIndex }, -1 },
    };

    for (const auto& c : cases)
    {
        PlayingLoop loop (48000.0, 4, 4, 1, 96000, ramp);
        // 30240 samples played before the shift; one beat is 24000 samples at 48 kHz.
        constexpr juce::int64 before = 63 * 480; // whole blocks
        collectLoop (loop.driver, loop.processor, before);

        // The third case's list reads as (count, index) pairs.
        if (c.beats < 0)
            for (size_t i = 0; i < c.triggers.size(); i += 2)
                for (int n = 0; n < c.triggers[i]; ++n)
                    trigger (loop.processor, c.triggers[i + 1]);
        else
            for (const auto index : c.triggers)
                trigger (loop.processor, index);

        const auto after = collectLoop (loop.driver, loop.processor, 96000);
        const auto jump = static_cast<juce::int64> (c.beats) * 24000;
        // The double modulo keeps negative positions in range: -161 beats wrap to -1 beat, as -161
        // mod 4 is -1.
        const auto expectedAt = [&] (juce::int64 j) { return ramp (static_cast<int> (((before + j + jump) % 96000 + 96000) % 96000)); };

        EXPECT_EQ (after[0], 0.0f) << c.what << ": the fade starts from 0";
        EXPECT_EQ (after[240], expectedAt (240) * 0.5f) << c.what;
        EXPECT_EQ (after[480], expectedAt (480)) << c.what;

        // The loop restarts where its first beat now falls.
        const auto restart = ((96000 - before - jump) % 96000 + 96000) % 96000;
        // For +1 beat, (96000 - 30240 - 24000) mod 96000 puts the restart at 41760; for -1 beat it
        // falls at 89760.
        EXPECT_EQ (after[static_cast<size_t> (restart)], 0.0f) << c.what;
        EXPECT_EQ (after[static_cast<size_t> (restart) - 1], ramp (95999)) << c.what;
        EXPECT_EQ (loop.processor.appliedShift, loop.processor.requestedShift) << c.what;
    }
}

TEST (LoopPlayer, barShiftsCountInBeatsOfTheTimeSignature)
{
    P processor (true);
    processor.timeSigNum = 3;

    // Shifts add up: +1 bar of 3/4 gives 3, then -12 gives -9, then +2 gives -7.
    trigger (processor, P::playPlus1BarsIndex);
    EXPECT_EQ (processor.requestedShift, 3);

    trigger (processor, P::playMinus4BarsIndex);
    EXPECT_EQ (processor.requestedShift, -9);

    trigger (processor, P::playPlus2BeatsIndex);
    EXPECT_EQ (processor.requestedShift, -7);
}

TEST (LoopPlayer, aLoopLongerThanItsFilePlaysSilenceForTheRest)
{
    PlayingLoop loop (48000.0, 4, 4, 1, 50000, ramp);
    const auto played = collectLoop (loop.driver, loop.processor, 96000 + 10);

    EXPECT_EQ (played[49999], ramp (49999));
    EXPECT_EQ (played[50000], 0.0f);
    EXPECT_EQ (played[95999], 0.0f);
    // After silence from 50000 to 95999, the loop starts again at 96000, so 96001 holds ramp (1).
    EXPECT_EQ (played[96001], ramp (1));
}

TEST (LoopPlayer, gainAndMuteApplyToTheLoop)
{
    PlayingLoop loop (48000.0, 4, 4, 1, 96000, ramp);
    loop.processor.playGain = 0.5f;
    const auto halved = collectLoop (loop.driver, loop.processor, 960);
    EXPECT_EQ (halved[700], ramp (700) * 0.5f);

    // Muted, the loop is still rendered but stays out of the outputs.
    loop.processor.playMute = true;
    auto& out = loop.driver.runBlock();
    // Muted, the output equals the driver's input at that position, so only the input passes
    // through.
    EXPECT_EQ (out.getSample (0, 10), BlockDriver::inputAt (960 + 10, 0));
}

TEST (LoopPlayer, aVeryLongLoopKeepsItsLengthInSamples)
{
    // 30000 bars at 120 bpm and 48 kHz are 2.88e9 samples, more than 32 bits hold.
    PlayingLoop loop (48000.0, 4, 4, 30000, 4800, ramp);
    // A take length of one bar keeps the takes small, so the check stays on the loop's length
    // alone.
    loop.processor.recBars = 1; // takes of a bar: the loop's length is what is looked at
    collectLoop (loop.driver, loop.processor, 480);

    const auto* player = loop.processor.loopPlayback.getPlayer (loop.processor.currentPlayer);
    ASSERT_NE (player, nullptr);
    // 30000 bars × 96000 samples is 2 880 000 000, above the 2 147 483 647 a signed 32-bit int
    // holds.
    EXPECT_EQ (player->loopLength.load(), 2880000000LL);
}

} // namespace tessaroon
