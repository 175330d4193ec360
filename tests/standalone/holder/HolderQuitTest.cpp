// Quitting the program ends the run as a stop of the transport would: the holder, driven as the
// program drives it (its device runs blocks, then the quit stops the audio and ends the run),
// saves the running take whole when "Save on stop" or its own "Save" asks for it, counts a take
// whose last sample was written as ended, saves nothing that no switch asks for, says when a save
// failed, and waits for a disk that does not answer no longer than its limit.

#include "holder/FakeAudioDevice.h"

#include "LoopFixtures.h"

#include <standalone/holder/StandalonePluginHolder.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <vector>

using namespace tessaroon;
using namespace tessaroon::test;
using standalone::StandalonePluginHolder;
using P = MyPluginProcessor;
using QuitSaves = StandalonePluginHolder::QuitSaves;

namespace
{
    /** One bar at 120 BPM and 48 kHz, a whole number of the device's blocks. */
    constexpr int oneBar = 96000;
    constexpr int blocksPerBar = oneBar / FakeAudioDevice::blockSize;
    constexpr float input = 0.25f;
    constexpr int quitLimitMs = 10000;

    /** The program's holder on a fake device at 48 kHz, playing, with takes of one bar written
        without a crossfade, so that each sample of a saved take is the input or silence. */
    struct QuittingHolder
    {
        QuittingHolder()
        {
            auto setup = holder.getDeviceManager().getAudioDeviceSetup();
            setup.sampleRate = 48000.0;
            EXPECT_TRUE (holder.getDeviceManager().setAudioDeviceSetup (setup, true).isEmpty());
            device = dynamic_cast<FakeAudioDevice*> (holder.getDeviceManager().getCurrentAudioDevice());
            set (plugin, P::crossFadeOnIndex, false);
        }

        void play()
        {
            holder.startAudio();
            holder.getHost().getTransport().requestPlaying (true);
        }

        void runBlocks (int count) { ASSERT_TRUE (device != nullptr && device->runBlocks (count, input)); }

        StandalonePluginHolder holder { oneFakeCard() };
        P& plugin = holder.getHost().getPlugin();
        FakeAudioDevice* device = nullptr;
    };

    /** The takes saved in the output folder, by name. */
    juce::Array<juce::File> savedTakes()
    {
        auto files = P::defaultOutputFolder().findChildFiles (juce::File::findFiles, true, "*.wav");
        files.sort();
        return files;
    }

    /** A take of one bar that holds `recorded` samples of the input, then silence. */
    ::testing::AssertionResult isWholeTake (const juce::File& file, int recorded)
    {
        const auto read = readAudio (file);

        if (! read)
            return ::testing::AssertionFailure() << file.getFileName() << " cannot be read";

        const auto& audio = read->audio;

        if (audio.getNumSamples() != oneBar)
            return ::testing::AssertionFailure() << file.getFileName() << " has " << audio.getNumSamples() << " frames";

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < oneBar; ++i)
                if (const float expected = i < recorded ? input : 0.0f; std::abs (audio.getSample (ch, i) - expected) > 1.0e-4f)
                    return ::testing::AssertionFailure() << file.getFileName() << " holds " << audio.getSample (ch, i)
                                                         << " at " << i << " of channel " << ch << ", not " << expected;

        return ::testing::AssertionSuccess();
    }
}

TEST (HolderQuit, endsTheRunAsAStopWouldAndSavesWhatTheSwitchesAskFor)
{
    struct Switches
    {
        bool everyTake = false; ///< "Save every take"
        bool onStop = false;    ///< "Save on stop"
    };

    struct Case
    {
        const char* what;
        Switches switches;
        int blocks;              ///< blocks run before the quit
        int savePressedAt;       ///< the running take's "Save" pressed after this many blocks (-1: never)
        std::vector<int> saved;  ///< per saved take, in order: the input samples it holds
    };

    constexpr Switches everyTake { true, false };
    constexpr Switches onStop { false, true };
    constexpr Switches neither {};
    constexpr int midSecondTake = blocksPerBar + blocksPerBar / 2;
    constexpr int recordedMidTake = midSecondTake * FakeAudioDevice::blockSize - oneBar;

    const Case cases[] {
        { "mid-take with Save on stop", onStop, midSecondTake, -1, { recordedMidTake } },
        { "mid-take with Save pressed for the running take", neither, midSecondTake, blocksPerBar + 10,
          { recordedMidTake } },
        { "on a take's last sample with Save every take", everyTake, 2 * blocksPerBar, -1, { oneBar, oneBar } },
        { "on a take's last sample with Save on stop", onStop, 2 * blocksPerBar, -1, { oneBar } },
        { "mid-take with Save every take: only the takes that ended", everyTake, midSecondTake, -1, { oneBar } },
        { "mid-take, neither switch", neither, midSecondTake, -1, {} },
        { "on a take's last sample, neither switch", neither, 2 * blocksPerBar, -1, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        P::defaultOutputFolder().deleteRecursively();
        QuittingHolder rig;
        set (rig.plugin, P::autoSaveOnEndIndex, c.switches.everyTake);
        set (rig.plugin, P::autoSaveOnStopIndex, c.switches.onStop);
        rig.play();

        if (c.savePressedAt >= 0)
        {
            rig.runBlocks (c.savePressedAt);
            set (rig.plugin, P::rec1SaveIndex, true);
        }

        rig.runBlocks (c.blocks - juce::jmax (0, c.savePressedAt));
        ASSERT_EQ (rig.holder.endRunForQuit (quitLimitMs), QuitSaves::done);

        const auto takes = savedTakes();
        EXPECT_EQ (takes.size(), static_cast<int> (c.saved.size()));

        for (int i = 0; i < juce::jmin (takes.size(), static_cast<int> (c.saved.size())); ++i)
        {
            EXPECT_EQ (takes[i].getFileName(), "loop" + juce::String (i).paddedLeft ('0', 3) + "(1)-120.wav");
            EXPECT_TRUE (isWholeTake (takes[i], c.saved[static_cast<size_t> (i)]));
        }

        EXPECT_FALSE (rig.plugin.rec1Save) << "the Save of the running take is used up";
    }
}

TEST (HolderQuit, aDiskThatDoesNotAnswerKeepsTheQuitNoLongerThanItsLimit)
{
    constexpr int limitMs = 300;
    juce::WaitableEvent release;
    QuittingHolder rig;
    set (rig.plugin, P::autoSaveOnStopIndex, true);
    rig.play();
    rig.runBlocks (blocksPerBar / 2);
    rig.plugin.takeLane.queue (new GateJob (release));

    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (rig.holder.endRunForQuit (limitMs), QuitSaves::notDone);
    const auto waited = juce::Time::getMillisecondCounterHiRes() - started;
    EXPECT_GE (waited, limitMs);
    EXPECT_LT (waited, limitMs + 5000);

    // The save was only late: once the disk answers, the take is saved whole.
    release.signal();
    EXPECT_EQ (rig.holder.endRunForQuit (quitLimitMs), QuitSaves::done);
    const auto takes = savedTakes();
    ASSERT_EQ (takes.size(), 1);
    EXPECT_TRUE (isWholeTake (takes[0], blocksPerBar / 2 * FakeAudioDevice::blockSize));
}

TEST (HolderQuit, aSaveThatFailsIsLoggedAndTheQuitSaysSo)
{
    CapturingLogger log;
    QuittingHolder rig;
    const auto notAFolder = documents ("not a folder");
    ASSERT_TRUE (notAFolder.getParentDirectory().createDirectory());
    ASSERT_TRUE (notAFolder.replaceWithText ("a file where the output folder should be"));
    set (rig.plugin, P::outputFolderIndex, notAFolder.getChildFile ("takes").getFullPathName());
    set (rig.plugin, P::autoSaveOnStopIndex, true);
    rig.play();
    rig.runBlocks (blocksPerBar / 2);

    EXPECT_EQ (rig.holder.endRunForQuit (quitLimitMs), QuitSaves::failed);
    EXPECT_TRUE (log.messages.joinIntoString ("\n").contains ("not saved")) << log.messages.joinIntoString ("\n");
}
