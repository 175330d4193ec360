// Playing a file given to the program: the checks before anything changes, what changes at once,
// the load on the Host's pool, the restart at position 0, loads in a row, a load asked for before
// the audio is prepared, and a Host torn down while a load runs.

#include "host/HostRig.h"

#include "LoopFixtures.h"
#include "TestSupport.h"

#include <standalone/host/LoadFileAndPlay.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

using namespace tessaroon;
using namespace tessaroon::test;
using standalone::Host;
using standalone::LoadFileAndPlay;
using P = MyPluginProcessor;

namespace
{
    float tone (int i) { return 0.5f * std::sin (static_cast<float> (i) * 0.05f); }

    /** "tone.wav": 48 kHz stereo, 96000 frames, one bar at 120 bpm. */
    juce::File writeTone (const juce::String& path = "tone.wav", int length = 96000)
    {
        return writeAudio (documents (path), makeAudio (2, length, tone), 48000.0);
    }

    /** Counts the Host's reports to the host side of one host index. */
    struct HostSpy : juce::AudioProcessorListener
    {
        explicit HostSpy (int index) : watched (index) {}

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (index == watched)
                values.push_back (value);
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        int watched;
        std::vector<float> values;
    };

    struct Loads : ::testing::Test
    {
        Loads()
        {
            plugin.click->mute = false;
            rig.host.getTransport().requestPlaying (true);
        }

        bool waitForLoads() { return pumpUntil ([this] { return rig.host.getPendingLoads() == 0 && drainJobs (plugin, 1000); }, 30000); }

        HostRig rig;
        P& plugin = rig.plugin;
    };
}

TEST_F (Loads, aPathThatCannotBePlayedChangesNothing)
{
    struct Case
    {
        const char* name;
        std::function<juce::String()> makePath;
        const char* reason;
    };

    const Case cases[] {
        { "missing", [] { return documents ("nothing here.wav").getFullPathName(); }, "no such file." },
        { "empty", [] { return juce::String(); }, "no such file." },
        { "folder", [] { documents ("a folder").createDirectory(); return documents ("a folder").getFullPathName(); },
          "it is a folder." },
        { "fifo", [] {
              const auto fifo = documents ("pipe.wav");
              documents ({}).createDirectory();
              EXPECT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
              return fifo.getFullPathName(); },
          "not a regular file." },
        { "unreadable", [] {
              const auto file = writeTone ("locked.wav");
              EXPECT_TRUE (file.setReadOnly (true));
              ::chmod (file.getFullPathName().toRawUTF8(), 0);
              return file.getFullPathName(); },
          "the file cannot be read." },
        { "not audio", [] {
              const auto file = documents ("notes.wav");
              EXPECT_TRUE (file.replaceWithText ("These are words, not sound."));
              return file.getFullPathName(); },
          "not an audio file Tessaroon reads (WAV, AIFF, FLAC, Ogg Vorbis, MP3)." },
    };

    const auto folderBefore = plugin.addFileDefaultFolder;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (juce::String (c.name) == "unreadable" && ::geteuid() == 0)
            continue; // root reads every file

        const auto path = c.makePath();
        const auto result = LoadFileAndPlay::create (rig.host, path);

        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), "Tessaroon: Cannot play \"" + path + "\": " + c.reason);
        EXPECT_EQ (rig.host.getPendingLoads(), 0);
        EXPECT_TRUE (plugin.startButton);
        EXPECT_FALSE (plugin.click->mute);
        EXPECT_TRUE (rig.host.getTransport().isPlaying());
        EXPECT_EQ (plugin.addFileDefaultFolder, folderBefore);
    }

    rig.driver.runBlock();
    EXPECT_TRUE (drainJobs (plugin));
    EXPECT_EQ (plugin.getPlayerFileName(), "");
}

TEST_F (Loads, aFileStopsTheRunAtOnceThenPlaysFromTheStart)
{
    rig.play();
    rig.runUntilSample (30000);
    // The transport stands when the file comes, so every block until the job has restarted it
    // reports a standing transport, and the first playing block is the restart's.
    rig.host.getTransport().requestPlaying (false);
    rig.driver.runBlock();

    const auto file = writeTone();
    auto& mute = *plugin.click->getParam (Click::muteIndex);
    HostSpy spy (mute.index);
    rig.host.addListener (&spy);
    mute.changedForUi = false;

    ASSERT_TRUE (LoadFileAndPlay::create (rig.host, file.getFullPathName()).wasOk());

    // At once, before the job ran.
    EXPECT_EQ (rig.host.getPendingLoads(), 1);
    EXPECT_FALSE (plugin.startButton);
    EXPECT_TRUE (plugin.click->mute);
    EXPECT_EQ (spy.values, std::vector<float> { 1.0f }) << "the host is told the click is muted";
    EXPECT_TRUE (mute.changedForUi.load()) << "and the editor";
    EXPECT_EQ (plugin.addFileDefaultFolder, file.getParentDirectory().getFullPathName());
    rig.host.removeListener (&spy);

    // The audio runs on while the job loads, as a device's does. The first block that plays
    // starts at 0 and plays the loop from its start (after its short fade-in).
    std::vector<float> played;
    std::optional<juce::int64> firstPlayingStart;

    for (juce::int64 limit = rig.driver.samplesRun + 60 * 48000; played.size() < 1024 && rig.driver.samplesRun < limit;)
    {
        rig.driver.runBlock();
        const auto position = rig.lastPosition();

        if (! position.getIsPlaying())
            continue;

        if (! firstPlayingStart)
            firstPlayingStart = position.getTimeInSamples().orFallback (-1);

        for (int i = 0; i < HostRig::blockSize; ++i)
            played.push_back (plugin.playerBuffer.getSample (0, i));
    }

    ASSERT_TRUE (firstPlayingStart.has_value());
    EXPECT_EQ (*firstPlayingStart, 0);
    EXPECT_EQ (rig.host.getPendingLoads(), 0);
    EXPECT_TRUE (plugin.startButton) << "restored after the load";
    EXPECT_EQ (plugin.getPlayerFileName(), file.getFullPathName());
    ASSERT_EQ (played.size(), 1024u);

    for (int i = 600; i < 1024; ++i)
        ASSERT_NEAR (played[static_cast<size_t> (i)], tone (i), 1.0e-4f) << "sample " << i;
}

TEST_F (Loads, filesLoadInTheOrderGivenAndStartButtonEndsAsItWas)
{
    // The second file comes while the first waits in the queue, or after the first has ended
    // but before a block brought startButton back: either way the value kept is the original.
    struct Case
    {
        const char* when;
        bool secondAfterFirstEnded;
    };

    const Case cases[] { { "queued together", false }, { "second before the restoring block", true } };

    for (const auto& c : cases)
    {
        for (const bool startButton : { true, false })
        {
            SCOPED_TRACE (juce::String (c.when) + (startButton ? ", on" : ", off"));
            plugin.startButton = startButton;
            const auto first = writeTone ("first.wav");
            const auto second = writeTone ("second.wav", 48000);

            ASSERT_TRUE (LoadFileAndPlay::create (rig.host, first.getFullPathName()).wasOk());

            if (c.secondAfterFirstEnded)
            {
                ASSERT_TRUE (waitForLoads());
            }

            ASSERT_TRUE (LoadFileAndPlay::create (rig.host, second.getFullPathName()).wasOk());
            EXPECT_FALSE (plugin.startButton);

            ASSERT_TRUE (waitForLoads());
            EXPECT_EQ (plugin.getPlayerFileName(), second.getFullPathName());
            EXPECT_TRUE (rig.host.getTransport().isPlaying());

            rig.driver.runBlock();
            EXPECT_EQ (plugin.startButton, startButton);
        }
    }
}

TEST (LoadBeforePrepare, aFileGivenBeforeTheAudioIsPreparedLoadsAfterIt)
{
    Host host (programPlugin());
    const auto file = writeTone();

    ASSERT_TRUE (LoadFileAndPlay::create (host, file.getFullPathName()).wasOk());
    EXPECT_EQ (host.getPendingLoads(), 1);
    pumpMessages (50);
    EXPECT_EQ (host.getPendingLoads(), 1) << "held until the audio is prepared";

    host.prepareToPlay (48000.0, 256);
    ASSERT_TRUE (pumpUntil ([&] { return host.getPendingLoads() == 0; }, 30000));
    EXPECT_EQ (host.getPlugin().getPlayerFileName(), file.getFullPathName());
    EXPECT_TRUE (host.getTransport().isPlaying());
}

TEST (LoadBeforePrepare, aLoadThatFailsInTheJobRestoresTheTransportAndStartButton)
{
    for (const bool playing : { true, false })
    {
        SCOPED_TRACE (playing);
        Host host (programPlugin());
        auto& transport = host.getTransport();
        transport.requestPlaying (playing);
        const auto file = writeTone();

        // The job waits for the audio to be prepared; meanwhile its file goes.
        ASSERT_TRUE (LoadFileAndPlay::create (host, file.getFullPathName()).wasOk());
        ASSERT_TRUE (file.deleteFile());
        host.prepareToPlay (48000.0, 256);

        ASSERT_TRUE (pumpUntil ([&] { return host.getPendingLoads() == 0; }, 30000));
        EXPECT_EQ (transport.isPlaying(), playing);

        // startButton comes back with the next block.
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        buffer.clear();
        host.processBlock (buffer, midi);
        EXPECT_TRUE (host.getPlugin().startButton);
        EXPECT_EQ (host.getPlugin().getPlayerFileName(), "");
    }
}

TEST (HostTeardown, waitsForALongLoadAndRemovesTheWorkingFolder)
{
    const auto file = writeAudio (documents ("long.wav"), makeAudio (2, 44100 * 60, tone), 44100.0);
    juce::File workingFolder;

    {
        Host host (programPlugin());
        host.prepareToPlay (48000.0, 256);
        workingFolder = host.getPlugin().workingFolder;
        ASSERT_TRUE (workingFolder.isDirectory());

        ASSERT_TRUE (LoadFileAndPlay::create (host, file.getFullPathName()).wasOk());
        ASSERT_TRUE (pumpUntil ([&] { return host.getPlugin().busy.load(); }, 30000)) << "the load runs";
    }

    EXPECT_FALSE (workingFolder.exists());
}
