#include "FileSizeLimit.h"
#include "LoopFixtures.h"
#include "TestSupport.h"

#include <engine/processor/PlayerJobs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <thread>

using namespace tessaroon::test;

namespace tessaroon
{

using P = MyPluginProcessor;

namespace
{
    juce::MemoryBlock stateOf (P& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& state)
    {
        return juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    }

    void restore (P& processor, const juce::XmlElement& xml)
    {
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (xml, state);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    /** The state of `xml` with its loop replaced by wav's bytes, in the MemoryBlock text form. */
    juce::MemoryBlock stateCarrying (juce::XmlElement xml, const juce::MemoryBlock& wav)
    {
        xml.setAttribute ("playerFileName", "");
        xml.setAttribute ("playerFileContent", wav.toBase64Encoding());
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (xml, state);
        return state;
    }

    /** A mono WAV of frames samples at 48 kHz, all at level. */
    juce::MemoryBlock wavBytes (int frames, float level)
    {
        juce::MemoryBlock wav;
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (wav, false),
                                                                                 48000.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (makeAudio (1, frames, [level] (int) { return level; }), 0, frames);
        writer.reset();
        return wav;
    }

    /** WAV reading that stops the first decode of a stream of one length until the test lets it
        go on: a reload of such audio is then caught between reading its state and writing back. */
    class StallingWavFormat : public juce::WavAudioFormat
    {
    public:
        explicit StallingWavFormat (juce::int64 lengthToStall) : stalledLength (lengthToStall) {}

        juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails) override
        {
            if (stream != nullptr && stream->getTotalLength() == stalledLength && ! stalled.exchange (true))
            {
                entered.signal();
                released.wait (30000);
            }

            return WavAudioFormat::createReaderFor (stream, deleteStreamIfOpeningFails);
        }

        juce::WaitableEvent entered, released;

    private:
        const juce::int64 stalledLength;
        std::atomic<bool> stalled { false };
    };

    /** A state of a fresh processor that names the file `name` and carries `content`. */
    juce::XmlElement stateNaming (const juce::String& name, const juce::String& content)
    {
        P processor (true);
        auto xml = *xmlOf (stateOf (processor));
        xml.setAttribute ("playerFileName", name);
        xml.setAttribute ("playerFileContent", content);
        return xml;
    }

    /** A prepared processor playing a one-bar ramp loop loaded from <Documents>/music/loop.wav. */
    struct WithLoop
    {
        WithLoop()
        {
            processor.prepareToPlay (48000.0, 480);
            loadInto (processor, source, 1);
        }

        P processor { true };
        juce::File source = writeAudio (documents ("music/loop.wav"), makeAudio (2, 96000, ramp), 48000.0);
    };
}

TEST (PlayerState, embedsThePlayersFileBelowTheThreshold)
{
    struct Case
    {
        juce::int64 bytes;
        long long thresholdKb;
        bool embedded;
    };

    // The default threshold, 4520 KB, is 4,628,480 bytes; a file must lie strictly below it.
    const Case cases[] { { 4628479, 4520, true }, { 4628480, 4520, false }, { 100, 0, false } };

    for (const auto& c : cases)
    {
        WithLoop w;
        w.processor.savePlayerThreshold = c.thresholdKb;
        const auto slotFile = w.processor.playerFile (w.processor.currentPlayer);
        juce::MemoryBlock bytes (static_cast<size_t> (c.bytes), true);
        ASSERT_TRUE (slotFile.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto xml = xmlOf (stateOf (w.processor));
        ASSERT_NE (xml, nullptr);
        const auto content = xml->getStringAttribute ("playerFileContent");
        EXPECT_EQ (content.isNotEmpty(), c.embedded) << c.bytes;

        if (c.embedded)
        {
            juce::MemoryBlock decoded;
            EXPECT_TRUE (decoded.fromBase64Encoding (content));
            EXPECT_EQ (decoded, bytes);
        }
    }
}

TEST (PlayerState, theLoopComesBackWithoutItsSourceFile)
{
    juce::MemoryBlock state;
    std::vector<float> original;

    {
        WithLoop w;
        state = stateOf (w.processor);
        EXPECT_EQ (xmlOf (state)->getStringAttribute ("playerFileName"), w.source.getFullPathName());
        w.source.deleteFile();
    }

    P fresh (true);
    BlockDriver driver (fresh, 48000.0, 480);
    fresh.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_TRUE (drainJobs (fresh));

    EXPECT_EQ (fresh.getPlayerFileName(), juce::String());
    EXPECT_EQ (fresh.playBars, 1);

    driver.head.play (0.0);
    const auto played = collectLoop (driver, fresh, 96000 + 480);
    EXPECT_EQ (played[1000], ramp (1000));
    EXPECT_EQ (played[95999], ramp (95999));
    EXPECT_EQ (played[96000], 0.0f);
}

TEST (PlayerState, aStateRestoredBeforePrepareToPlayLoadsOnceTheRateIsKnown)
{
    juce::MemoryBlock state;

    {
        WithLoop w;
        state = stateOf (w.processor);
    }

    // The VST3 wrapper's order: the state first, the rate afterwards.
    P restored (true);
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (restored.loopPlayback.getPlayer (restored.currentPlayer), nullptr);

    restored.prepareToPlay (48000.0, 480);
    ASSERT_TRUE (drainJobs (restored));
    const auto* player = restored.loopPlayback.getPlayer (restored.currentPlayer);
    ASSERT_NE (player, nullptr);
    EXPECT_EQ (player->getTotalLength(), 96000);
    EXPECT_EQ (restored.getPlayerFileName(), documents ("music/loop.wav").getFullPathName());
}

TEST (PlayerState, aLoopThatCannotLoadLeavesThePlayerAloneAndGoesBackIntoTheNextStateAsItCame)
{
    WithLoop w;
    const auto good = xmlOf (stateOf (w.processor));
    ASSERT_NE (good, nullptr);

    struct Case
    {
        const char* what;
        const char* name;
        const char* content;
        const char* status; ///< the start of the message shown
    };

    const auto missing = documents ("gone.wav").getFullPathName();
    const auto missingNotLoaded = missing + " not loaded: the file does not exist";
    const auto noAudio = documents ("music/notes.wav").getFullPathName();
    ASSERT_TRUE (juce::File (noAudio).replaceWithText ("not audio at all"));
    const auto noAudioNotLoaded = noAudio + " not loaded: ";
    const Case cases[] {
        { "a negative size", "", "-1.abcd", "The loop in the state not loaded: the audio text in the state is damaged" },
        { "a size far beyond the text", "", "2000000000.abcd", "The loop in the state not loaded: the audio text in the state is damaged" },
        { "text that is no audio", "", "4.AAAAAA", "The loop in the state not loaded: it is not audio" },
        { "text that is no audio, naming a missing file", missing.toRawUTF8(), "4.AAAAAA", "The loop in the state not loaded: it is not audio" },
        { "no text and a missing file", missing.toRawUTF8(), "", missingNotLoaded.toRawUTF8() },
        { "a relative name", "music/loop.wav", "", "music/loop.wav not loaded: the file does not exist" },
        { "a file that is no audio", noAudio.toRawUTF8(), "", noAudioNotLoaded.toRawUTF8() },
    };

    for (const auto& c : cases)
    {
        P target (true);
        target.prepareToPlay (48000.0, 480);
        loadInto (target, w.source, 1);
        ASSERT_NE (target.loopPlayback.getPlayer (target.currentPlayer), nullptr);
        const int slot = target.currentPlayer;

        auto forged = *good;
        forged.setAttribute ("playerFileName", c.name);
        forged.setAttribute ("playerFileContent", c.content);
        CapturingLogger logger;
        restore (target, forged);
        ASSERT_TRUE (drainJobs (target)) << c.what;

        EXPECT_EQ (target.currentPlayer, slot) << c.what;
        EXPECT_NE (target.loopPlayback.getPlayer (slot), nullptr) << c.what;
        EXPECT_TRUE (target.playerFile (slot).existsAsFile()) << c.what;
        EXPECT_TRUE (target.getStatusText().startsWith (c.status)) << c.what << ": " << target.getStatusText();
        EXPECT_TRUE (logger.messages.joinIntoString ("\n").contains (c.status)) << c.what;

        // What the state named and carried is the user's: the next save writes it back as it came,
        // not the loop that happens to play here.
        const auto saved = xmlOf (stateOf (target));
        EXPECT_EQ (saved->getStringAttribute ("playerFileName"), c.name) << c.what;
        EXPECT_EQ (saved->getStringAttribute ("playerFileContent"), c.content) << c.what;
    }
}

TEST (PlayerState, aStateNamingAMissingFileKeepsItsNameAndPlaysItOnceTheFileIsThere)
{
    // A project opened while its sample drive is not mounted, saved, and opened again with it.
    const auto later = documents ("drive/loop.wav");
    const auto xml = stateNaming (later.getFullPathName(), {});

    juce::MemoryBlock saved;
    {
        P first (true);
        first.prepareToPlay (48000.0, 480);
        restore (first, xml);
        ASSERT_TRUE (drainJobs (first));
        EXPECT_EQ (first.loopPlayback.getPlayer (first.currentPlayer), nullptr);
        EXPECT_TRUE (first.getStatusText().startsWith (later.getFullPathName() + " not loaded: the file does not exist"));

        saved = stateOf (first);
        EXPECT_EQ (xmlOf (saved)->getStringAttribute ("playerFileName"), later.getFullPathName());

        // A load of the user's own replaces it, as any load does.
        const auto other = writeAudio (documents ("music/other.wav"), makeAudio (2, 4800, ramp), 48000.0);
        loadInto (first, other, 1);
        EXPECT_EQ (xmlOf (stateOf (first))->getStringAttribute ("playerFileName"), other.getFullPathName());
    }

    writeAudio (later, makeAudio (2, 96000, ramp), 48000.0);
    P second (true);
    BlockDriver driver (second, 48000.0, 480);
    second.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_TRUE (drainJobs (second));

    EXPECT_EQ (second.getPlayerFileName(), later.getFullPathName());
    driver.head.play (0.0);
    const auto played = collectLoop (driver, second, 96000);
    EXPECT_EQ (played[1000], ramp (1000));
    EXPECT_EQ (played[95999], ramp (95999));
}

TEST (PlayerState, aStatesLoopThatTheWorkingFolderCannotTakeGoesBackIntoTheNextStateByteForByte)
{
    // The loop lives only in the host's project (its file is gone) and the temporary folder is
    // full: the working copy cannot be written. The next save must not lose it.
    const auto wav = wavBytes (48000, 0.5f);
    const auto name = documents ("gone/loop.wav").getFullPathName();

    // Every processor is made in the child: one deleted here would leave the process's folder
    // removal thread running, and a child forked from a process with threads has only the one
    // that forked (ThreadSanitizer refuses to start any in it).
    const auto ended = runInChildProcess ([&]
    {
        const auto xml = stateNaming (name, wav.toBase64Encoding());
        P target (true);
        target.prepareToPlay (48000.0, 480);
        limitFileSize (1000);
        restore (target, xml);
        ASSERT_TRUE (drainJobs (target));

        EXPECT_EQ (target.loopPlayback.getPlayer (target.currentPlayer), nullptr);
        EXPECT_TRUE (target.getStatusText().contains ("could not be written to the working folder")) << target.getStatusText();

        const auto saved = xmlOf (stateOf (target));
        EXPECT_EQ (saved->getStringAttribute ("playerFileName"), name);
        EXPECT_EQ (saved->getStringAttribute ("playerFileContent"), wav.toBase64Encoding());
    });
    EXPECT_EQ (ended, 0);
}

TEST (PlayerState, theHostsThreadOnlyStagesTheLoopAndTheJobPoolDecodesIt)
{
    WithLoop w;
    const auto state = stateOf (w.processor);

    P target (true);
    target.prepareToPlay (48000.0, 480);
    juce::WaitableEvent gate;
    target.jobPool.addJob (new GateJob (gate), true);

    // Two states in a row while the pool is held: nothing is decoded before the pool gets to it,
    // and the two make one reload.
    target.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    target.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (target.loopPlayback.getPlayer (0), nullptr);
    EXPECT_EQ (target.loopPlayback.getPlayer (1), nullptr);
    EXPECT_GE (target.jobPool.getNumJobs(), 2);

    gate.signal();
    ASSERT_TRUE (drainJobs (target));
    const auto* player = target.loopPlayback.getPlayer (target.currentPlayer);
    ASSERT_NE (player, nullptr);
    EXPECT_EQ (player->getTotalLength(), 96000);
    EXPECT_EQ (target.currentPlayer, 1) << "one reload into the idle slot, not a second one back";
}

TEST (PlayerState, statesSetOnAHostThreadRaceTheReloadsOfEarlierOnes)
{
    // A host sets states one after another on its own thread while the pool reloads the loop an
    // earlier one carried: the player's text and bars are replaced while a reload reads them and
    // writes its own back.
    WithLoop w;
    const auto xml = xmlOf (stateOf (w.processor));
    ASSERT_NE (xml, nullptr);

    std::vector<juce::MemoryBlock> states;

    for (const auto& [frames, bars] : { std::pair { 4800, 2 }, std::pair { 9600, 5 } })
    {
        auto withBars = *xml;
        withBars.setAttribute ("playBars", bars);
        states.push_back (stateCarrying (withBars, wavBytes (frames, 0.5f)));
    }

    P target (true);
    target.prepareToPlay (48000.0, 480);

    std::thread host ([&]
    {
        // Ends on the second state.
        for (int i = 0; i < 40; ++i)
        {
            const auto& state = states[static_cast<size_t> (i % 2)];
            target.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        }
    });

    host.join();
    ASSERT_TRUE (drainJobs (target));

    const auto* player = target.loopPlayback.getPlayer (target.currentPlayer);
    ASSERT_NE (player, nullptr);
    EXPECT_EQ (player->getTotalLength(), 9600) << "the last state's loop";
    EXPECT_EQ (target.playBars, 5) << "the last state's bars";
    EXPECT_EQ (target.loopBars, 5);
}

TEST (PlayerState, aReloadOvertakenByALaterStateLeavesThatStatesLoopBarsAndName)
{
    // State A's reload is held in its decode; state B is set meanwhile. A's reload must then write
    // nothing back (its bars, its name): B's reload loads B's loop with B's bars and name.
    WithLoop w;
    const auto xml = xmlOf (stateOf (w.processor));
    ASSERT_NE (xml, nullptr);

    const auto wavA = wavBytes (4800, 0.25f);
    const auto wavB = wavBytes (9600, 0.5f);
    const auto fileB = documents ("music/b.wav");
    ASSERT_TRUE (fileB.getParentDirectory().createDirectory());
    ASSERT_TRUE (fileB.replaceWithData (wavB.getData(), wavB.getSize()));

    auto xmlA = *xml;
    xmlA.setAttribute ("playBars", 2);
    const auto stateA = stateCarrying (xmlA, wavA);

    auto xmlB = *xml;
    xmlB.setAttribute ("playBars", 5);
    xmlB.setAttribute ("playerFileName", fileB.getFullPathName());
    xmlB.setAttribute ("playerFileContent", wavB.toBase64Encoding());
    juce::MemoryBlock stateB;
    juce::AudioProcessor::copyXmlToBinary (xmlB, stateB);

    P target (true);
    target.prepareToPlay (48000.0, 480);
    ASSERT_TRUE (drainJobs (target));
    auto* stalling = new StallingWavFormat (static_cast<juce::int64> (wavA.getSize()));
    target.formatManager.clearFormats();
    target.formatManager.registerFormat (stalling, true);

    target.setStateInformation (stateA.getData(), static_cast<int> (stateA.getSize()));
    ASSERT_TRUE (stalling->entered.wait (20000)) << "A's reload never decoded";

    target.setStateInformation (stateB.getData(), static_cast<int> (stateB.getSize()));
    stalling->released.signal();
    ASSERT_TRUE (drainJobs (target));

    const auto* player = target.loopPlayback.getPlayer (target.currentPlayer);
    ASSERT_NE (player, nullptr);
    EXPECT_EQ (player->getTotalLength(), 9600);
    EXPECT_EQ (target.playBars, 5);
    EXPECT_EQ (target.loopBars, 5);
    EXPECT_EQ (target.getPlayerFileName(), fileB.getFullPathName());
}

TEST (PlayerState, aStateSavedWhileALoadDecodesCarriesTheLoopThatPlaysAndAfterItTheNewOne)
{
    // The loop that plays has no file of its own (it came from a state's text); the user loads
    // another file, or undoes, and the host saves its project while that decodes.
    const auto fileB = documents ("music/b.wav");
    writeAudio (fileB, makeAudio (1, 7200, [] (int) { return 0.75f; }), 48000.0);

    struct Case
    {
        const char* what;
        std::function<void (P&)> prepare; ///< leaves the loop that plays when the held load starts
        std::function<juce::File (P&)> held; ///< the file whose decode is held
        std::function<void (P&)> start;
    };

    const Case cases[] {
        { "a file load", [] (P&) {}, [&] (P&) { return fileB; },
          [&] (P& p) { p.queueJob (new LoadFile (p.playerJobHost(), fileB, 1, -1.0)); } },
        { "an undo", [&] (P& p) { loadInto (p, fileB, 1); },
          [] (P& p) { return UndoHistory::undoFile (p.undoFolder(), p.undoHistory.undoIndex); },
          [] (P& p) { trigger (p, P::playUndoIndex); } },
    };

    for (const auto& c : cases)
    {
        P target (true);
        target.prepareToPlay (48000.0, 480);
        restore (target, stateNaming ({}, wavBytes (4800, 0.25f).toBase64Encoding()));
        ASSERT_TRUE (drainJobs (target)) << c.what;
        c.prepare (target);

        const auto before = xmlOf (stateOf (target));
        ASSERT_TRUE (before->getStringAttribute ("playerFileContent").isNotEmpty()) << c.what;

        auto* stalling = new StallingWavFormat (c.held (target).getSize());
        target.formatManager.clearFormats();
        target.formatManager.registerFormat (stalling, true);
        c.start (target);
        ASSERT_TRUE (stalling->entered.wait (20000)) << c.what << ": the load never decoded";

        const auto during = xmlOf (stateOf (target));
        EXPECT_EQ (during->getStringAttribute ("playerFileName"), before->getStringAttribute ("playerFileName")) << c.what;
        EXPECT_EQ (during->getStringAttribute ("playerFileContent"), before->getStringAttribute ("playerFileContent")) << c.what;

        stalling->released.signal();
        ASSERT_TRUE (drainJobs (target)) << c.what;

        juce::MemoryBlock playing;
        ASSERT_TRUE (target.playerFile (target.currentPlayer).loadFileAsData (playing));
        const auto after = xmlOf (stateOf (target));
        EXPECT_EQ (after->getStringAttribute ("playerFileContent"), playing.toBase64Encoding()) << c.what;
        EXPECT_NE (after->getStringAttribute ("playerFileContent"), before->getStringAttribute ("playerFileContent")) << c.what;
    }
}

TEST (PlayerState, audioWhoseHeaderClaimsMoreThanItCarriesLoadsWhatIsThere)
{
    WithLoop w;
    const auto good = xmlOf (stateOf (w.processor));
    ASSERT_NE (good, nullptr);

    // 2000 stereo frames of 32-bit float whose data chunk claims almost 4 GB.
    juce::MemoryBlock wav;
    {
        auto stream = std::make_unique<juce::MemoryOutputStream> (wav, false);
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 48000.0, 2, 32, {}, 0));
        stream.release();
        writer->writeFromAudioSampleBuffer (makeAudio (2, 2000, ramp), 0, 2000);
    }

    const auto* bytes = static_cast<const char*> (wav.getData());
    const auto data = static_cast<size_t> (std::search (bytes, bytes + wav.getSize(), "data", "data" + 4) - bytes);
    ASSERT_LT (data, wav.getSize());
    const juce::uint32 claimed = 0xfffffff0u;
    std::memcpy (wav.begin() + data + 4, &claimed, 4);

    P target (true);
    target.prepareToPlay (48000.0, 480);
    const auto state = stateCarrying (*good, wav);
    target.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_TRUE (drainJobs (target));

    const auto* player = target.loopPlayback.getPlayer (target.currentPlayer);
    ASSERT_NE (player, nullptr);
    EXPECT_EQ (player->getTotalLength(), 2000);
    const auto written = readAudio (target.playerFile (target.currentPlayer));
    ASSERT_TRUE (written.has_value());
    EXPECT_EQ (written->audio.getSample (1, 1999), ramp (1999));
}

TEST (PlayerState, aSaveWithAnEmptyPlayerKeepsTheStoredAudio)
{
    P processor (true);
    processor.prepareToPlay (48000.0, 480);
    processor.setPlayerFileContent ("12.AAAAAAAAAAAAAAAA");
    EXPECT_EQ (xmlOf (stateOf (processor))->getStringAttribute ("playerFileContent"), "12.AAAAAAAAAAAAAAAA");
}

TEST (PlayerState, theDefaultSettingsCarryNoLoop)
{
    WithLoop w;
    w.processor.recBars = 3;
    ASSERT_TRUE (w.processor.saveDefaultSettings());

    const auto file = P::settingsFolder().getChildFile ("DefaultSettings.xml");
    const auto defaults = juce::parseXML (file);
    ASSERT_NE (defaults, nullptr);
    EXPECT_FALSE (defaults->hasAttribute ("playerFileName"));
    EXPECT_FALSE (defaults->hasAttribute ("playerFileContent"));
    EXPECT_EQ (defaults->getIntAttribute ("recBars"), 3);

    const auto state = xmlOf (stateOf (w.processor));
    EXPECT_TRUE (state->getStringAttribute ("playerFileName").isNotEmpty());
    EXPECT_TRUE (state->getStringAttribute ("playerFileContent").isNotEmpty());
}

namespace
{
    constexpr int barAt48k = 96000; // one bar at 48 kHz, 120 bpm, 4/4
    constexpr float levelA = 0.5f, levelB = -0.25f, levelTake = 0.375f, levelText = 0.125f;

    /** A prepared processor whose player holds loop A, a file of one bar; it plays once play()
        is called. The host may ask for its state while another thread holds the slot lock, as a
        keep job, a take's copy or a loop save may at any moment. */
    struct LoopTiming
    {
        explicit LoopTiming (double rate) : driver (processor, rate, 480) { loadInto (processor, fileA, 1); }

        void play()
        {
            driver.head.play (0.0);
            driver.runBlock();
            ASSERT_TRUE (processor.playing);
        }

        /** Runs on past the next loop boundary. */
        void playPastTheBoundary() { collectLoop (driver, processor, 2 * barAt48k); }

        /** The state the host gets, with the slot lock free or held by another thread. */
        std::unique_ptr<juce::XmlElement> stateTaken (bool whileTheLockIsHeld)
        {
            std::optional<LockHolder> holder;

            if (whileTheLockIsHeld)
            {
                EXPECT_TRUE (holder.emplace (processor).waitUntilHeld());
            }

            return xmlOf (stateOf (processor));
        }

        /** The audio text of the current slot's working copy. */
        juce::String workingCopyText()
        {
            juce::MemoryBlock bytes;
            return processor.playerFile (processor.currentPlayer).loadFileAsData (bytes) ? bytes.toBase64Encoding() : "none";
        }

        /** The level in the middle of the loop that plays. */
        float levelPlaying()
        {
            const auto audio = readAudio (processor.playerFile (processor.currentPlayer));
            return audio ? audio->audio.getSample (0, audio->audio.getNumSamples() / 2) : -1.0f;
        }

        P processor { true };
        BlockDriver driver;
        const juce::File fileA = writeAudio (documents ("music/a.wav"), makeAudio (2, barAt48k, [] (int) { return levelA; }), 48000.0);
    };

    juce::File fileB()
    {
        return writeAudio (documents ("music/b.wav"), makeAudio (2, barAt48k, [] (int) { return levelB; }), 48000.0);
    }

    /** A user's load of a file whose decode the test holds until it lets it go. */
    struct HeldLoad
    {
        explicit HeldLoad (P& p)
            : file (writeAudio (documents ("music/user.wav"), makeAudio (2, 4000, [] (int) { return levelB; }), 48000.0)),
              stalling (new StallingWavFormat (file.getSize()))
        {
            p.formatManager.clearFormats();
            p.formatManager.registerFormat (stalling, true);
        }

        juce::File file;
        StallingWavFormat* stalling;
    };

    /** A clear asked for while the run plays and autoLoad is on: it waits for the loop boundary. */
    void askForAClearAtTheBoundary (LoopTiming& t)
    {
        set (t.processor, P::recBarsIndex, 16); // no take ends, none is handed over
        set (t.processor, P::autoLoadIndex, true);
        t.play();
        trigger (t.processor, P::clearPlayerIndex);
        ASSERT_TRUE (t.processor.clearPlayerPending);
    }
}

TEST (PlayerState, theProjectsLoopIsTheOneAStateGaveOrTheOneThatPlaysAtEveryTiming)
{
    struct Case
    {
        const char* what;
        double rate;
        std::function<void (LoopTiming&)> timing;
        juce::String name;                              ///< what the next state names
        std::function<juce::String (LoopTiming&)> text; ///< and carries
        float level;                                    ///< the loop that plays
    };

    const juce::String missingFile = documents ("drive/gone.wav").getFullPathName();
    const juce::String textT = wavBytes (4800, levelText).toBase64Encoding();
    const juce::String notAudioText = "4.AAAAAA";

    const auto theStatesText = [&] (LoopTiming&) { return textT; };
    const auto theWorkingCopy = [] (LoopTiming& t) { return t.workingCopyText(); };
    const auto none = [] (LoopTiming&) { return juce::String(); };
    const auto noAudioText = [&] (LoopTiming&) { return notAudioText; };
    const auto setState = [] (LoopTiming& t, const juce::String& name, const juce::String& content)
    {
        restore (t.processor, stateNaming (name, content));
        ASSERT_TRUE (drainJobs (t.processor));
    };

    // A 96 KB text under a 150 KB limit, whose working copy is larger than that at higher rates.
    const auto textAtRate = [&] (LoopTiming& t)
    {
        auto xml = stateNaming (missingFile, wavBytes (48000, levelText).toBase64Encoding());
        xml.setAttribute ("savePlayerThreshold", 150);
        restore (t.processor, xml);
        ASSERT_TRUE (drainJobs (t.processor));
    };
    const auto bigText = [] (LoopTiming&) { return wavBytes (48000, levelText).toBase64Encoding(); };

    const Case cases[] {
        { "a state set while the user's load decodes", 48000.0, [&] (LoopTiming& t)
          {
              HeldLoad held (t.processor);
              t.processor.queueJob (new LoadFile (t.processor.playerJobHost(), held.file, 1, -1.0));
              ASSERT_TRUE (held.stalling->entered.wait (20000));
              restore (t.processor, stateNaming ({}, textT));
              held.stalling->released.signal();
              ASSERT_TRUE (drainJobs (t.processor));
          }, {}, theStatesText, levelText },
        { "a state set while the user's load waits in the queue", 48000.0, [&] (LoopTiming& t)
          {
              juce::WaitableEvent gate;
              t.processor.jobPool.addJob (new GateJob (gate), true);
              t.processor.queueJob (new LoadFile (t.processor.playerJobHost(), fileB(), 1, -1.0));
              restore (t.processor, stateNaming ({}, textT));
              gate.signal();
              ASSERT_TRUE (drainJobs (t.processor));
          }, {}, theStatesText, levelText },
        { "a state set while the user's Clear waits in the queue", 48000.0, [&] (LoopTiming& t)
          {
              juce::WaitableEvent gate;
              t.processor.jobPool.addJob (new GateJob (gate), true);
              trigger (t.processor, P::clearPlayerIndex);
              t.processor.deliverRequests();
              restore (t.processor, stateNaming ({}, textT));
              gate.signal();
              ASSERT_TRUE (drainJobs (t.processor));
          }, {}, theStatesText, levelText },
        { "a state set while the user's step to the next file waits in the queue", 48000.0, [&] (LoopTiming& t)
          {
              // The folder a step looks in while the state's text loop stands holds a file to load.
              writeAudio (P::defaultOutputFolder().getChildFile ("b.wav"), makeAudio (2, barAt48k, [] (int) { return levelB; }), 48000.0);
              juce::WaitableEvent gate;
              t.processor.jobPool.addJob (new GateJob (gate), true);
              trigger (t.processor, P::playNextIndex);
              t.processor.deliverRequests();
              restore (t.processor, stateNaming ({}, textT));
              gate.signal();
              ASSERT_TRUE (drainJobs (t.processor));
          }, {}, theStatesText, levelText },
        { "a save after a switch", 48000.0, [] (LoopTiming& t)
          {
              t.play();
              loadInto (t.processor, fileB(), 1);
              t.playPastTheBoundary();
          }, documents ("music/b.wav").getFullPathName(), theWorkingCopy, levelB },
        { "a save after a take hand-over", 48000.0, [] (LoopTiming& t)
          {
              recordTake (t.processor, 0, barAt48k, levelTake);
              t.processor.loadTakeIntoPlayer (false, 0);
              ASSERT_TRUE (drainJobs (t.processor));
              t.driver.runBlock();
          }, {}, theWorkingCopy, levelTake },
        { "a save after a state's text loop switched in", 48000.0, [&] (LoopTiming& t)
          {
              t.play();
              setState (t, missingFile, textT);
              t.playPastTheBoundary();
          }, {}, theStatesText, levelText },
        { "a load waiting for the boundary, then a state naming a missing file", 48000.0, [&] (LoopTiming& t)
          {
              t.play();
              loadInto (t.processor, fileB(), 1);
              setState (t, missingFile, {});
              t.playPastTheBoundary();
          }, missingFile, none, levelA },
        { "a load waiting for the boundary, then a state whose text is no audio", 48000.0, [&] (LoopTiming& t)
          {
              t.play();
              loadInto (t.processor, fileB(), 1);
              setState (t, {}, notAudioText);
              t.playPastTheBoundary();
          }, {}, noAudioText, levelA },
        { "a clear waiting for the boundary, then a state naming a missing file", 48000.0, [&] (LoopTiming& t)
          {
              askForAClearAtTheBoundary (t);
              setState (t, missingFile, {});
              t.playPastTheBoundary();
          }, missingFile, none, levelA },
        { "a clear waiting for the boundary, then a state whose text is no audio", 48000.0, [&] (LoopTiming& t)
          {
              askForAClearAtTheBoundary (t);
              setState (t, {}, notAudioText);
              t.playPastTheBoundary();
          }, {}, noAudioText, levelA },
        { "a text loop whose file is missing, at 44.1 kHz", 44100.0, textAtRate, {}, bigText, levelText },
        { "a text loop whose file is missing, at 96 kHz", 96000.0, textAtRate, {}, bigText, levelText },
        { "a text loop whose file is missing, at 192 kHz", 192000.0, textAtRate, {}, bigText, levelText },
    };

    for (const auto& c : cases)
    {
        LoopTiming t (c.rate);
        c.timing (t);
        ASSERT_TRUE (drainJobs (t.processor)) << c.what;

        for (const bool locked : { true, false })
        {
            const auto saved = t.stateTaken (locked);
            EXPECT_EQ (saved->getStringAttribute ("playerFileName"), c.name) << c.what << (locked ? ", lock held" : "");
            EXPECT_TRUE (saved->getStringAttribute ("playerFileContent") == c.text (t)) << c.what << (locked ? ", lock held" : "");
        }

        EXPECT_NEAR (t.levelPlaying(), c.level, 1.0e-3f) << c.what;
    }
}

namespace
{
    /** Holds the thread that sets a state at its first report of a parameter to the host: inside
        the state's bulk change, before the change is stamped. */
    struct BulkChangeHold : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
        {
            if (std::this_thread::get_id() == setter.load() && ! held.exchange (true))
            {
                entered.signal();
                released.wait (20000);
            }
        }

        void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessor::ChangeDetails&) override {}

        std::atomic<std::thread::id> setter;
        std::atomic<bool> held { false };
        juce::WaitableEvent entered, released;
    };
}

TEST (PlayerState, aStateSetWhileAClearIsUnderWayKeepsItsBarsAndItsLoop)
{
    // The Clear job has emptied the idle slot and waits for the state's lock, which the state's
    // bulk change holds: the state is set after the clear began, and overtakes what is left of it.
    auto state = stateNaming ({}, wavBytes (4 * barAt48k, levelText).toBase64Encoding());
    state.setAttribute ("playBars", 4);

    for (const bool playing : { false, true })
    {
        const auto what = playing ? "playing" : "stopped";
        LoopTiming t (48000.0);

        if (playing)
            t.play();

        juce::WaitableEvent gate;
        t.processor.jobPool.addJob (new GateJob (gate), true);
        trigger (t.processor, P::clearPlayerIndex);
        t.processor.deliverRequests();
        ASSERT_FALSE (t.processor.clearPlayerPending) << what;

        BulkChangeHold hold;
        t.processor.addListener (&hold);
        std::thread setter ([&]
                            {
                                hold.setter = std::this_thread::get_id();
                                restore (t.processor, state);
                            });
        ASSERT_TRUE (hold.entered.wait (20000)) << what;

        // The clear marks its start by taking any history position from the idle slot.
        t.processor.undoHistory.pendingUndoIndex = 7;
        gate.signal();

        for (int i = 0; i < 2000 && t.processor.undoHistory.pendingUndoIndex != -2; ++i)
            juce::Thread::sleep (1);

        EXPECT_EQ (t.processor.undoHistory.pendingUndoIndex, -2) << what << ": the clear did not start";
        hold.released.signal();
        setter.join();
        t.processor.removeListener (&hold);
        ASSERT_TRUE (drainJobs (t.processor)) << what;

        // The loop cycle runs on to the state's four bars, where its loop takes over.
        if (playing)
            collectLoop (t.driver, t.processor, 5 * barAt48k);

        EXPECT_EQ (t.processor.playBars, 4) << what;
        EXPECT_EQ (t.processor.loopBars, 4) << what;
        EXPECT_FALSE (t.processor.playerSwitchPending) << what;
        EXPECT_NEAR (t.levelPlaying(), levelText, 1.0e-3f) << what;
        const auto saved = t.stateTaken (false);
        EXPECT_EQ (saved->getStringAttribute ("playBars"), "4") << what;
        EXPECT_TRUE (saved->getStringAttribute ("playerFileContent") == state.getStringAttribute ("playerFileContent")) << what;
    }
}

TEST (PlayerState, aTakeThatCannotBeHandedOverLeavesTheLoopThatPlaysWhereALoadWaitedForTheBoundary)
{
    LoopTiming t (48000.0);
    t.play();
    loadInto (t.processor, fileB(), 1);
    ASSERT_TRUE (t.processor.playerSwitchPending);

    // The take's copy fails after the idle slot, which held the waiting load, was emptied for it.
    CapturingLogger logger;
    t.processor.copyTakeIntoPlayer (documents ("nowhere/take.wav"), false, t.processor.playerJobHost().loopStamp());
    EXPECT_TRUE (t.processor.getStatusText().startsWith ("Take not handed to the player")) << t.processor.getStatusText();

    const auto played = collectLoop (t.driver, t.processor, 2 * barAt48k);
    EXPECT_EQ (played.back(), levelA) << "the loop went silent";
    EXPECT_NE (t.processor.loopPlayback.getPlayer (t.processor.currentPlayer), nullptr);
    EXPECT_EQ (t.processor.getPlayerFileName(), t.fileA.getFullPathName());
}

TEST (PlayerState, aLoadWaitingForTheBoundaryThatIsWithdrawnLeavesNoCrossfadeIntoIt)
{
    struct Case
    {
        const char* what;
        std::function<void (LoopTiming&)> withdraw;
        float afterTheBoundary;
    };

    const Case cases[] {
        { "a project naming a missing file", [] (LoopTiming& t)
          {
              restore (t.processor, stateNaming (documents ("drive/gone.wav").getFullPathName(), {}));
              ASSERT_TRUE (drainJobs (t.processor));
          }, levelA },
        { "a clear at the boundary", [] (LoopTiming& t)
          {
              set (t.processor, P::autoLoadIndex, true);
              trigger (t.processor, P::clearPlayerIndex);
              ASSERT_TRUE (t.processor.clearPlayerPending);
          }, 0.0f },
    };

    for (const auto& c : cases)
    {
        // Loop A plays, and loop B waits for the boundary with the crossfade into it prepared at
        // A's end; then B is withdrawn.
        LoopTiming t (48000.0);
        set (t.processor, P::recBarsIndex, 16); // no take ends, none is handed over
        t.play();
        loadInto (t.processor, fileB(), 1);
        ASSERT_TRUE (t.processor.playerSwitchPending);
        c.withdraw (t);

        // A plays to the boundary whole: past its fade-in, every sample is its own.
        const auto played = collectLoop (t.driver, t.processor, 2 * barAt48k);
        const auto boundary = static_cast<size_t> (barAt48k - t.driver.blockSize);
        const auto firstOther = [&played] (size_t from, size_t to, float level)
        {
            return static_cast<size_t> (std::find_if (played.begin() + static_cast<std::ptrdiff_t> (from), played.begin() + static_cast<std::ptrdiff_t> (to),
                                                      [level] (float sample) { return sample != level; })
                                        - played.begin());
        };
        EXPECT_EQ (firstOther (4800, boundary, levelA), boundary) << c.what << ": A's end crossed into another loop";
        EXPECT_EQ (firstOther (boundary, played.size(), c.afterTheBoundary), played.size()) << c.what;
    }
}

TEST (PlayerState, aWorkingCopyThatCannotBeReadIsReportedAndTheTextOnceReadStays)
{
    WithLoop w;
    const auto text = [&] { return xmlOf (stateOf (w.processor))->getStringAttribute ("playerFileContent"); };
    const auto copy = w.processor.playerFile (w.processor.currentPlayer);

    // Gone before any save read it (the working folder removed from outside): said, not hidden.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (copy.loadFileAsData (bytes));
    ASSERT_TRUE (copy.deleteFile());
    CapturingLogger logger;
    EXPECT_EQ (text(), juce::String());
    EXPECT_TRUE (w.processor.getStatusText().startsWith ("Loop audio not stored in the project: its working copy could not be read"))
        << w.processor.getStatusText();
    EXPECT_TRUE (logger.messages.joinIntoString ("\n").contains ("the loop's audio is not stored"));

    // Back, it is read; gone again, the text read stays the loop's.
    ASSERT_TRUE (copy.replaceWithData (bytes.getData(), bytes.getSize()));
    EXPECT_EQ (text(), bytes.toBase64Encoding());
    ASSERT_TRUE (copy.deleteFile());
    EXPECT_EQ (text(), bytes.toBase64Encoding());
}

TEST (PlayerState, theDefaultSettingsDoNotReadTheLoop)
{
    // A 2 MB working copy, which a state save reads whole.
    WithLoop w;
    const auto copy = w.processor.playerFile (w.processor.currentPlayer);
    juce::MemoryBlock big (2000000, true);
    ASSERT_TRUE (copy.replaceWithData (big.getData(), big.getSize()));

    // What this thread has read so far.
    const auto bytesRead = []
    {
        std::ifstream io ("/proc/thread-self/io");
        std::string field;
        long long count = -1;
        io >> field >> count; // "rchar: <bytes>"
        return count;
    };

    const auto before = bytesRead();
    ASSERT_TRUE (w.processor.saveDefaultSettings());
    EXPECT_LT (bytesRead() - before, 100000);

    const auto beforeState = bytesRead();
    stateOf (w.processor);
    EXPECT_GE (bytesRead() - beforeState, 2000000) << "the state save reads it";
}

} // namespace tessaroon
