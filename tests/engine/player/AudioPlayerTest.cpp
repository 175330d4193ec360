/*
 * Tests the loop player: opening a file in whole or failing with a reason, reading every channel,
 * a fade-in after restartFade, a fade-out before the host's loop end, silence past the file's end,
 * and a crossfade into a next player prepared by prepareSwitchTo. Each test writes a buffer to a
 * temporary file, opens it at 48 kHz with blocks of 512, and renders runs into cleared stereo
 * buffers. Tests set and check the player's public state (loopLength, fadeCounter, tailPending)
 * between runs to reach a region or see a counter.
 */
#include "LoopFixtures.h"

#include <engine/player/AudioPlayer.h>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tessaroon::test;

namespace tessaroon
{

namespace
{
    // Files are written and opened at this rate, so 480 samples are 10 ms and the 0.05 s crossfade
    // is 2400 samples.
    constexpr double rate = 48000.0;

    // Gives null when open fails. A test that holds two players names the second file differently
    // so it is not written over the first.
    std::unique_ptr<AudioPlayer> makePlayer (const juce::AudioBuffer<float>& audio, const juce::String& name = "loop.wav",
                                             double crossFade = 0.05)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const auto file = writeAudio (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name), audio, rate);
        return AudioPlayer::open (file, formats, 512, rate, crossFade).player;
    }

    /** Renders numSamples from the read position into a fresh stereo buffer. */
    juce::AudioBuffer<float> renderRun (AudioPlayer& player, int numSamples, bool hostLoopEnd = false, bool allowTail = true)
    {
        // Cleared so any sample that renderBlock leaves alone reads as zero. The buffer is stereo
        // whatever the file holds.
        juce::AudioBuffer<float> out (2, numSamples);
        out.clear();
        // hostLoopEnd asks for the fade-out before the loop end. allowTail lets a prepared
        // crossfade tail blend in.
        player.renderBlock (out, 0, numSamples, hostLoopEnd, allowTail);
        return out;
    }

    // With a steady level, each output sample divided by 0.5 is the gain that was applied.
    constexpr float constant = 0.5f;
}

TEST (AudioPlayer, readsALoopOfSeveralSecondsWholeInEveryChannelItPlays)
{
    // Two and a half pieces of a second: the pieces meet at whole seconds.
    constexpr int length = 120000;

    // Both output channels are checked for every file, so a one-channel file must read the same
    // ramp in channel 1.
    for (const int channels : { 1, 2, 3 })
    {
        const auto audio = makeAudio (channels, length, ramp);
        const auto player = makePlayer (audio);
        ASSERT_NE (player, nullptr) << channels;
        EXPECT_EQ (player->getTotalLength(), length);
        EXPECT_EQ (player->loopLength.load(), length);

        int wrong = 0;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                wrong += player->getSample (channel, i) != ramp (i) ? 1 : 0;

        EXPECT_EQ (wrong, 0) << channels << " channels";
    }
}

TEST (AudioPlayer, aFileThatCannotBeReadWholeGivesNoPlayerAndSaysWhy)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto wav = [&] (const char* name, int frames) { return writeAudio (folder.getChildFile (name), makeAudio (2, frames, ramp), rate); };

    struct Case
    {
        juce::File file;
        const char* reason;
    };

    // Cut short as a full disk or a failing drive leaves it: the header claims the whole length.
    const auto cut = wav ("cut.wav", 96000);
    // Drops the last 4000 bytes while the header still counts 96000 frames.
    ASSERT_EQ (::truncate (cut.getFullPathName().toRawUTF8(), cut.getSize() - 4000), 0);
    const auto text = folder.getChildFile ("text.wav");
    ASSERT_TRUE (text.replaceWithText ("not audio"));

    // Each reason is checked as a prefix: the missing file's message goes on past ": ".
    const Case cases[] {
        { cut, "it ends before its audio does" },
        { wav ("empty.wav", 0), "it holds no audio" },
        { text, "no audio format reads it" },
        { folder.getChildFile ("gone.wav"), "it could not be opened: " },
    };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& c : cases)
    {
        const auto [player, result] = AudioPlayer::open (c.file, formats, 512, rate, 0.05);
        EXPECT_EQ (player, nullptr) << c.reason;
        EXPECT_TRUE (result.getErrorMessage().startsWith (c.reason)) << result.getErrorMessage();
    }
}

TEST (AudioPlayer, fadesInOverTenMillisecondsUnlessTheLoopStartsFromSilence)
{
    auto loud = makePlayer (makeAudio (2, 4800, [] (int) { return constant; }));
    ASSERT_NE (loud, nullptr);
    loud->restartFade();
    const auto faded = renderRun (*loud, 1000);

    // Gain at sample k is k/480, from 0 up to just under 1 at k = 479.
    for (int k = 0; k < 480; ++k)
        ASSERT_EQ (faded.getSample (1, k), constant * (static_cast<float> (k) / 480.0f)) << k;

    EXPECT_EQ (faded.getSample (0, 480), constant);
    EXPECT_EQ (loud->fadeCounter, 0);

    auto quiet = makePlayer (makeAudio (2, 4800, ramp), "quiet.wav");
    quiet->restartFade();
    const auto unfaded = renderRun (*quiet, 100);
    EXPECT_EQ (unfaded.getSample (0, 10), ramp (10));
    // Zero after only 100 samples shows the fade was skipped, not finished.
    EXPECT_EQ (quiet->fadeCounter, 0);
}

TEST (AudioPlayer, aFadeCarriesOverIntoTheNextRun)
{
    auto player = makePlayer (makeAudio (1, 4800, [] (int) { return constant; }));
    player->restartFade();
    renderRun (*player, 100);
    // 480 − 100 = 380 fade samples remain.
    EXPECT_EQ (player->fadeCounter, 380);

    // A one-channel file plays in both channels.
    const auto next = renderRun (*player, 100);
    // The second run starts at gain 100/480, where the first run stopped.
    EXPECT_EQ (next.getSample (0, 0), constant * (100.0f / 480.0f));
    EXPECT_EQ (next.getSample (1, 0), constant * (100.0f / 480.0f));
}

TEST (AudioPlayer, fadesOutBeforeTheHostsLoopPoint)
{
    auto player = makePlayer (makeAudio (2, 4800, [] (int) { return constant; }));
    // Loop end at 2000 with reading from 1000, so the loop end falls at run index 1000 and the
    // fade covers indices 520 to 999.
    player->loopLength = 2000;
    player->setNextReadPosition (1000);
    const auto out = renderRun (*player, 1024, true);

    // The 480 samples that end at the loop end (index 1000 of the run): gains 480/479 … 1/479.
    EXPECT_EQ (out.getSample (0, 519), constant);
    EXPECT_FLOAT_EQ (out.getSample (0, 520), constant * 480.0f / 479.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 999), constant * 1.0f / 479.0f);
    EXPECT_EQ (out.getSample (0, 1000), constant);
}

TEST (AudioPlayer, readsSilenceBeyondTheEndOfItsFile)
{
    auto player = makePlayer (makeAudio (2, 1000, [] (int) { return constant; }));
    // A loop longer than the 1000-sample file: indices 0 to 99 read 900 to 999, the rest is past
    // the end.
    player->loopLength = 3000;
    player->setNextReadPosition (900);
    const auto out = renderRun (*player, 200);

    EXPECT_EQ (out.getSample (0, 99), constant);
    EXPECT_EQ (out.getSample (0, 100), 0.0f);
    EXPECT_EQ (out.getSample (1, 199), 0.0f);
    // The position moves by the whole run, 900 + 200, silence included.
    EXPECT_EQ (player->getNextReadPosition(), 1100);
}

TEST (AudioPlayer, crossfadesIntoTheNextLoopOnce)
{
    // 0.05 s at 48 kHz: the last 2400 samples of the loop blend into the next loop's last 2400.
    auto current = makePlayer (makeAudio (2, 9600, [] (int) { return constant; }));
    auto next = makePlayer (makeAudio (1, 9600, [] (int i) { return i >= 7200 ? -0.25f : 0.0f; }), "next.wav");

    // At 4000 the read is before the region 7200 to 9599, so the switch can still be prepared.
    current->setNextReadPosition (4000);
    EXPECT_TRUE (current->prepareSwitchTo (*next));
    EXPECT_EQ (next->getNextReadPosition(), 0);

    current->setNextReadPosition (7000);
    const auto end = renderRun (*current, 2600);

    EXPECT_EQ (end.getSample (0, 199), constant);
    for (const int t : { 0, 1, 1200, 2399 })
    {
        // At t the next loop's sample 7200 + t (−0.25) has gain t/2400 and the current one (2400 −
        // t)/2400. At t = 1200 that is −0.125 + 0.25 = 0.125.
        const auto expected = -0.25f * (static_cast<float> (t) / 2400.0f) + constant * (static_cast<float> (2400 - t) / 2400.0f);
        EXPECT_FLOAT_EQ (end.getSample (0, 200 + t), expected) << t;
        EXPECT_FLOAT_EQ (end.getSample (1, 200 + t), expected) << "a mono next loop blends into both channels";
    }

    // Back at the loop start the crossfade is over, and the next pass through the end is plain.
    current->setNextReadPosition (0);
    renderRun (*current, 100);
    EXPECT_FALSE (current->tailPending);
    current->setNextReadPosition (7000);
    EXPECT_EQ (renderRun (*current, 2600).getSample (0, 1400), constant);
}

TEST (AudioPlayer, aCrossfadeRegionAlreadyBegunIsMissedAndItsRunPlaysPlain)
{
    auto current = makePlayer (makeAudio (2, 9600, [] (int) { return constant; }));
    auto next = makePlayer (makeAudio (2, 9600, [] (int) { return -0.25f; }), "next.wav");

    // 8000 is already past the region start at 7200.
    current->setNextReadPosition (8000);
    EXPECT_FALSE (current->prepareSwitchTo (*next)) << "inside its own crossfade region";
    EXPECT_EQ (renderRun (*current, 500).getSample (0, 100), constant);

    // Without the lock the tail is not touched at all.
    current->setNextReadPosition (7100);
    // Index 400 reads sample 7500, inside the region, yet stays at the plain level.
    EXPECT_EQ (renderRun (*current, 500, false, false).getSample (0, 400), constant);
}

TEST (AudioPlayer, aLaterRateChangeNeverReadsPastTheTail)
{
    auto current = makePlayer (makeAudio (2, 48000, [] (int) { return constant; }));
    auto next = makePlayer (makeAudio (2, 48000, [] (int) { return -0.25f; }), "next.wav");
    ASSERT_TRUE (current->prepareSwitchTo (*next)); // a tail of 2400 samples

    // At twice the rate the crossfade would want 4800 samples: it plays over the 2400 it has.
    current->prepareToPlay (512, 2 * rate);
    // Zeroed so only the crossfade shapes the output.
    current->fadeCounter = 0;
    // The tail still begins at 48000 − 2400 = 45600, which is run index 600.
    current->setNextReadPosition (48000 - 3000);
    const auto end = renderRun (*current, 3000);

    EXPECT_EQ (end.getSample (0, 599), constant);
    // Halfway through the 2400 samples both gains are 0.5.
    EXPECT_FLOAT_EQ (end.getSample (0, 600 + 1200), -0.25f * 0.5f + constant * 0.5f);
}

} // namespace tessaroon
