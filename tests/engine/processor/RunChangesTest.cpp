// A tempo, time signature or block size that changes while a run goes on: every input sample from
// the run's first bar line on lands in a take, no take holds silence in place of input, and the
// takes begin on the host's bar lines.

#include "TakeRig.h"

#include <engine/recording/TakeMaths.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace tessaroon::test;

namespace tessaroon
{

using P = MyPluginProcessor;

namespace
{
    /** One bar of 4/4 at 240 bpm and 48 kHz. */
    constexpr juce::int64 bar240 = 48000;

    /** Input sample i is i + 1, exact in a float take: every saved sample names the input it
        holds, and 0 is silence. */
    float numberedInput (juce::int64 i, int)
    {
        return static_cast<float> (i + 1);
    }

    struct SavedTake
    {
        juce::int64 firstInput = 0; ///< the input sample the take begins with
        juce::int64 length = 0;
        juce::int64 silent = 0;     ///< samples holding silence in place of input
        bool inOrder = true;        ///< every sample that is not silent follows the one before
        juce::String name;
    };

    /** What the saved takes hold, in the order of their input. */
    std::vector<SavedTake> readSavedTakes (const TakeRig& rig)
    {
        std::vector<SavedTake> takes;

        for (const auto& name : rig.savedNames())
        {
            const auto audio = rig.readSaved (name);

            if (! audio.has_value() || audio->getNumSamples() == 0)
            {
                ADD_FAILURE() << name << " cannot be read";
                continue;
            }

            SavedTake take;
            take.name = name;
            take.length = audio->getNumSamples();
            take.firstInput = static_cast<juce::int64> (audio->getSample (0, 0)) - 1;

            for (int i = 0; i < audio->getNumSamples(); ++i)
            {
                const auto value = audio->getSample (0, i);

                if (value == 0.0f)
                    ++take.silent;
                else if (static_cast<juce::int64> (value) - 1 != take.firstInput + i)
                    take.inOrder = false;
            }

            takes.push_back (take);
        }

        std::sort (takes.begin(), takes.end(), [] (const auto& a, const auto& b) { return a.firstInput < b.firstInput; });
        return takes;
    }

    /** Input samples between the first take's start and the last take's end that no take holds. */
    juce::int64 inputInNoTake (const std::vector<SavedTake>& takes)
    {
        juce::int64 missing = 0;

        for (size_t i = 1; i < takes.size(); ++i)
        {
            const auto& before = takes[i - 1];
            missing += juce::jmax<juce::int64> (0, takes[i].firstInput - (before.firstInput + before.length - before.silent));
        }

        return missing;
    }

    struct RunChange
    {
        const char* description;
        int startMode; ///< 0 next host beat, 1 next host bar, 2 manual
        /** The input sample at whose block the change happens. */
        juce::int64 at;
        std::function<void (TakeRig&)> change;
        /** The input samples the takes must begin with, the running take's last. */
        std::vector<juce::int64> barLines;
        /** How the saved takes end their names: their bar count and the tempo they began with. */
        std::vector<const char*> nameEnds;
        int takeBars = 1;
        /** A take the change ends as a stop does, saved by "Save on stop" and completed with this
            much silence (none: -1). */
        int endedTake = -1;
        juce::int64 silenceOfEndedTake = 0;
    };

    void hostTempo (TakeRig& rig, double bpm)
    {
        rig.driver.head.bpm = bpm;
    }

    /** The host turns to 3/4 on the bar line it stands on. */
    void hostThreeFour (TakeRig& rig)
    {
        rig.driver.head.numerator = 3;
        rig.driver.head.barOrigin = rig.driver.head.ppq;
    }

    /** The host tells of 3/4 one block after the bar line where it began, ppq 8. */
    void hostThreeFourABlockLate (TakeRig& rig, bool reportsBarStart)
    {
        rig.driver.head.numerator = 3;
        rig.driver.head.barOrigin = 8.0;
        rig.driver.head.reportsBarStart = reportsBarStart;
    }

    void newBlockSize (TakeRig& rig, int blockSize)
    {
        rig.processor.releaseResources();
        rig.processor.prepareToPlay (TakeRig::rate, blockSize);
        rig.driver.blockSize = blockSize;
    }

    void newRate (TakeRig& rig, double rate)
    {
        rig.processor.releaseResources();
        rig.processor.prepareToPlay (rate, rig.driver.blockSize);
        rig.driver.sampleRate = rate;
    }

    /** Takes of `bars` bars at 240 bpm in 4/4 in the start mode, each saved as it ends. */
    void setUpRun (TakeRig& rig, int startMode, int bars = 1)
    {
        rig.driver.signal = numberedInput;
        rig.processor.bpm = 240.0;
        rig.processor.startMode = static_cast<signed char> (startMode);
        rig.processor.sendToRec = false; // the takes hold the input alone
        rig.set (P::autoSaveOnEndIndex, true);
        rig.setTakeBars (bars);
        rig.play (0.0);
        rig.driver.head.bpm = 240.0;
    }

    /** Runs blocks up to input sample `end` with the change at the block that begins at `at`;
        then the run stops, and the take it stops in is not saved. */
    void runWithChange (TakeRig& rig, juce::int64 at, const std::function<void (TakeRig&)>& change, juce::int64 end)
    {
        while (rig.driver.samplesRun < end)
        {
            if (rig.driver.samplesRun == at)
                change (rig);

            rig.driver.runBlock();
        }

        rig.set (P::autoSaveOnStopIndex, false);
        rig.set (P::startButtonIndex, false);
        rig.driver.runBlock();
        ASSERT_TRUE (rig.waitForJobs());
    }

    /** Runs the takes through the change, past the last bar line. */
    void runThrough (const RunChange& c)
    {
        TakeRig rig;
        setUpRun (rig, c.startMode, c.takeBars);
        rig.set (P::autoSaveOnStopIndex, c.endedTake >= 0);
        runWithChange (rig, c.at, c.change, c.barLines.back() + 4800);

        const auto takes = readSavedTakes (rig);
        ASSERT_EQ (takes.size(), c.barLines.size() - 1) << rig.savedNames().joinIntoString (", ");

        for (size_t i = 0; i < takes.size(); ++i)
        {
            const auto& take = takes[i];
            const auto silence = static_cast<int> (i) == c.endedTake ? c.silenceOfEndedTake : 0;
            EXPECT_TRUE (take.inOrder) << take.name;
            EXPECT_EQ (take.firstInput, c.barLines[i]) << "take " << i + 1 << " on the host's bar line";
            EXPECT_EQ (take.firstInput + take.length - take.silent, c.barLines[i + 1])
                << "take " << i + 1 << " holds the input up to where the next begins";
            EXPECT_EQ (take.silent, silence) << "take " << i + 1 << ": samples of silence in place of input";
            EXPECT_TRUE (take.name.endsWith (c.nameEnds[i])) << take.name;
        }

        EXPECT_EQ (inputInNoTake (takes), 0) << "input samples in no take";
    }
}

TEST (RunChanges, noInputGoesMissingNoTakeIsPaddedAndTakesStayOnTheHostsBarLines)
{
    // 1-bar takes at 240 bpm in 4/4, each saved as it ends. Takes 1 and 2 hold bar 0 and bar 1.
    const auto fourFourThenThreeFour = std::vector<juce::int64> { 0, bar240, 2 * bar240, 2 * bar240 + 36000,
                                                                  2 * bar240 + 72000 };
    const auto at240 = std::vector<const char*> { "(1)-240.wav", "(1)-240.wav", "(1)-240.wav", "(1)-240.wav" };
    const auto from240To200 = std::vector<const char*> { "(1)-240.wav", "(1)-240.wav", "(1)-200.wav", "(1)-200.wav" };

    const RunChange cases[] {
        // Half a bar at 240 and half a bar at 200 (28800 samples) make take 2.
        { "tempo 240 -> 200 in the middle of take 2", 1, 72000, [] (TakeRig& r) { hostTempo (r, 200.0); },
          { 0, bar240, 100800, 158400, 216000 }, from240To200 },
        { "tempo 240 -> 300 in the middle of take 2", 1, 72000, [] (TakeRig& r) { hostTempo (r, 300.0); },
          { 0, bar240, 91200, 129600, 168000 }, { "(1)-240.wav", "(1)-240.wav", "(1)-300.wav", "(1)-300.wav" } },
        { "tempo 240 -> 200 in the middle of take 2, next host beat", 0, 72000, [] (TakeRig& r) { hostTempo (r, 200.0); },
          { 0, bar240, 100800, 158400, 216000 }, from240To200 },
        // A manual run keeps its take and takes the tempo over at the take's end.
        { "tempo 240 -> 200 in the middle of take 2, manual run", 2, 72000, [] (TakeRig& r) { hostTempo (r, 200.0); },
          { 0, bar240, 2 * bar240, 2 * bar240 + 57600, 2 * bar240 + 115200 }, from240To200 },
        { "4/4 -> 3/4 on the bar line of take 3, next host bar", 1, 2 * bar240, hostThreeFour, fourFourThenThreeFour, at240 },
        { "4/4 -> 3/4 on the bar line of take 3, next host beat", 0, 2 * bar240, hostThreeFour, fourFourThenThreeFour, at240 },
        { "4/4 -> 3/4 on the bar line of take 3, manual run", 2, 2 * bar240, hostThreeFour, fourFourThenThreeFour, at240 },
        // A block that began before the bar line still says 4/4: take 3 begins with a 4/4 bar.
        { "4/4 -> 3/4 told a block after the bar line of take 3, next host bar", 1, 2 * bar240 + 480,
          [] (TakeRig& r) { hostThreeFourABlockLate (r, true); }, fourFourThenThreeFour, at240 },
        { "4/4 -> 3/4 told a block after the bar line of take 3 by a host that reports no bar start", 1, 2 * bar240 + 480,
          [] (TakeRig& r) { hostThreeFourABlockLate (r, false); }, fourFourThenThreeFour, at240 },
        // Two bars of the host's: one of 4/4 and one of 3/4.
        { "4/4 -> 3/4 on the middle bar line of a 2-bar take, next host bar", 1, bar240, hostThreeFour,
          { 0, bar240 + 36000, bar240 + 108000, bar240 + 180000 }, { "(2)-240.wav", "(2)-240.wav", "(2)-240.wav" }, 2 },
        { "block size 480 -> 256 in the middle of take 2, manual run", 2, 72000, [] (TakeRig& r) { newBlockSize (r, 256); },
          { 0, bar240, 2 * bar240, 3 * bar240 }, { "(1)-240.wav", "(1)-240.wav", "(1)-240.wav" } },
        // The run ends as at a stop, take 2 saved whole by "Save on stop"; a new run begins at
        // once, its bars 44100 samples long.
        { "rate 48 -> 44.1 kHz in the middle of take 2, manual run", 2, 72000, [] (TakeRig& r) { newRate (r, 44100.0); },
          { 0, bar240, 72000, 72000 + 44100, 72000 + 88200 }, at240, 1, 1, 24000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        runThrough (c);
    }
}

TEST (RunChanges, aChangeCloseToATakesEndStillFadesItExactlyIntoTheInputBeforeIt)
{
    // The default crossfade, 2400 samples at 48 kHz, and a change 960 or 480 samples before take
    // 2 would end: inside the fade that end would have begun, or where the next take's fade
    // needs the input before it.
    constexpr int fade = 2400;
    const struct
    {
        const char* description;
        int startMode;
        juce::int64 at;
        std::function<void (TakeRig&)> change;
        juce::int64 takeStart, takeEnd; // the take whose fade is checked
    } cases[] {
        // The rest of take 2's last beat at the new tempo.
        { "tempo 240 -> 300", 1, 2 * bar240 - 960, [] (TakeRig& r) { hostTempo (r, 300.0); }, bar240, 2 * bar240 - 192 },
        { "tempo 240 -> 200", 1, 2 * bar240 - 960, [] (TakeRig& r) { hostTempo (r, 200.0); }, bar240, 2 * bar240 + 192 },
        { "block size 480 -> 256 in a manual run", 2, 2 * bar240 - 480, [] (TakeRig& r) { newBlockSize (r, 256); },
          2 * bar240, 3 * bar240 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        TakeRig rig;
        setUpRun (rig, c.startMode);
        rig.processor.crossFadeOn = true;
        runWithChange (rig, c.at, c.change, c.takeEnd + 4800);

        const auto takes = readSavedTakes (rig);
        const auto take = std::find_if (takes.begin(), takes.end(), [&] (const auto& t) { return t.firstInput == c.takeStart; });
        ASSERT_NE (take, takes.end());
        const auto audio = rig.readSaved (take->name);
        ASSERT_TRUE (audio.has_value());
        const auto length = static_cast<int> (c.takeEnd - c.takeStart);
        ASSERT_EQ (audio->getNumSamples(), length);

        // The input up to the fade, then the input giving way to the 2400 samples before the take.
        for (int i = 0; i < length; ++i)
        {
            const auto live = numberedInput (c.takeStart + i, 0);
            const int t = i - (length - fade);
            const auto expected = t < 0 ? live : TakeMaths::crossfade (live, numberedInput (c.takeStart - fade + t, 0), t, fade);
            ASSERT_EQ (audio->getSample (0, i), expected) << "sample " << i;
        }
    }
}

} // namespace tessaroon
