/*
 * Tests loading an audio file into a player slot: rate conversion, switching slots, bars and tempo
 * from the load's arguments or the file name, failures reported in the status and log, copies that
 * read back short, teardown during a long read, headers that overstate the length, the formats
 * read, walking a folder, and a new host rate. ObservedProcessor captures the busy status at the
 * moment a load sets playBars. SpoiledCopyFormat replaces the processor's formats so that the
 * first opening of one slot's working copy is either truncated or handed to HeldReader. HeldReader
 * then reports through a SpoilTrace shared between the loading thread and the test.
 */
#include "ClaimedLengths.h"
#include "LoopFixtures.h"
#include "TestSupport.h"

#include <engine/processor/PlayerJobs.h>
#include <engine/threads/JobLane.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

using namespace tessaroon::test;

namespace tessaroon
{

using P = MyPluginProcessor;

namespace
{
    juce::File musicFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("music");
    }

    /** Records the busy message at the moment a load reports the loop's new length. */
    class ObservedProcessor : public MyPluginProcessor
    {
    public:
        // Constructed the same way as every other processor in these tests.
        ObservedProcessor() : MyPluginProcessor (true) {}

        // The status is captured before the base class runs, and only while busy, so it shows the
        // load's progress message rather than the final text.
        void parameterChanged (int index, int source) override
        {
            if (index == playBarsIndex && busy)
                statusDuringLoad = getStatusText();

            MyPluginProcessor::parameterChanged (index, source);
        }

        juce::String statusDuringLoad;
    };

    // Assumes currentPlayer is 0 or 1, so the other of the two slots is the one a load fills.
    int idleSlot (const P& processor) { return 1 - processor.currentPlayer; }

    /** What became of the opening of a spoiled copy, written on the loading thread. */
    struct SpoilTrace
    {
        // Manual-reset, so once readSamples signals, the event stays set for the test's wait.
        juce::WaitableEvent opening { true };
        /** Frames the opening asked for once the job was asked to stop. */
        std::atomic<juce::int64> framesAfterStop { 0 };
    };

    /** A reader of a loop three minutes long whose first read is held until the job reading it
        is asked to stop (the engine is going): a disk too slow for a long loop. */
    class HeldReader : public juce::AudioFormatReader
    {
    public:
        // Claims 180 × 48000 = 8640000 stereo float frames, whatever the stream holds; readSamples
        // never reads the stream.
        HeldReader (juce::InputStream* stream, SpoilTrace& traceToWrite) : juce::AudioFormatReader (stream, "Held"), trace (traceToWrite)
        {
            sampleRate = 48000.0;
            bitsPerSample = 32;
            usesFloatingPointData = true;
            numChannels = 2;
            lengthInSamples = 180 * 48000;
        }

        // Signals that the opening began, then sleeps in 1 ms steps for up to about 30 s until the
        // job lane asks for a stop. Every sample requested after the stop is counted. The output
        // is filled with zeros, whose bits also read as 0.0f, and success is returned so the job
        // can move on.
        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64, int numSamples) override
        {
            trace.opening.signal();

            for (int waited = 0; ! JobLane::stopRequested() && waited < 30000; ++waited)
                juce::Thread::sleep (1);

            if (JobLane::stopRequested())
                trace.framesAfterStop += numSamples;

            for (int channel = 0; channel < numDestChannels; ++channel)
                if (destChannels[channel] != nullptr)
                    std::fill_n (destChannels[channel] + startOffsetInDestBuffer, numSamples, 0);

            return true;
        }

    private:
        SpoilTrace& trace;
    };

    /** WAV reading in which the first opening of a player slot's copy, once that is written, is
        spoiled: its file cut short by a thousand bytes, or its reading held. A source is read as
        any WAV, as the copy is not there while a source is decoded. */
    class SpoiledCopyFormat : public juce::WavAudioFormat
    {
    public:
        enum class Spoil
        {
            cutShort,
            held
        };

        SpoiledCopyFormat (const juce::File& copyToSpoil, Spoil how, SpoilTrace& traceToWrite)
            : copy (copyToSpoil), spoil (how), trace (traceToWrite)
        {
        }

        // Only the first opening after the copy exists is spoiled, because exchange sets the flag
        // once. A held spoil hands the stream to HeldReader; a cut spoil shortens the file before
        // the ordinary WAV reader opens it. Sources are opened before the copy is written, so they
        // read normally.
        juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails) override
        {
            if (copy.existsAsFile() && ! spoiled.exchange (true))
            {
                if (spoil == Spoil::held)
                    return new HeldReader (stream, trace);

                // POSIX truncate returns 0 on success; removing 1000 bytes leaves a header that
                // claims more audio than the file has.
                EXPECT_EQ (::truncate (copy.getFullPathName().toRawUTF8(), copy.getSize() - 1000), 0);
            }

            return WavAudioFormat::createReaderFor (stream, deleteStreamIfOpeningFails);
        }

    private:
        const juce::File copy;
        const Spoil spoil;
        SpoilTrace& trace;
        // Atomic because openings can come from the loading thread.
        std::atomic<bool> spoiled { false };
    };

    /** The processor's formats become WAV alone, with the next copy of slot `slot` spoiled. */
    void spoilNextCopy (P& processor, int slot, SpoiledCopyFormat::Spoil how, SpoilTrace& trace)
    {
        // The click's sample decodes through the same formats: they change once nothing reads them.
        ASSERT_TRUE (drainJobs (processor));
        // The replacement is registered as the default format and becomes the only one, so every
        // later decode goes through it.
        processor.formatManager.clearFormats();
        processor.formatManager.registerFormat (new SpoiledCopyFormat (processor.playerFile (slot), how, trace), true);
    }
}

// One second at 48 kHz, 16 bits, is converted to 44100 frames at 44.1 kHz and keeps 16 bits. The
// status while busy reads "Resampling file ...", and it is empty again once the load finishes.
TEST (PlayerLoading, convertsAFileToTheProcessorsRate)
{
    ObservedProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    const int idle = idleSlot (processor);
    const auto source = writeAudio (musicFolder().getChildFile ("tone.wav"), makeAudio (2, 48000, ramp), 48000.0, 16);

    loadInto (processor, source, -1, -1.0);

    const auto written = readAudio (processor.playerFile (idle));
    ASSERT_TRUE (written.has_value());
    EXPECT_EQ (written->audio.getNumSamples(), 44100);
    EXPECT_EQ (written->sampleRate, 44100.0);
    EXPECT_EQ (written->bitsPerSample, 16);
    EXPECT_EQ (processor.statusDuringLoad, "Resampling file ...");
    EXPECT_FALSE (processor.busy);
    EXPECT_EQ (processor.getStatusText(), juce::String());
}

// While stopped, the switch happens at once with no pending flag. A file from the music folder is
// named as the player file; a file from the temp directory goes to the other slot and leaves the
// name empty.
TEST (PlayerLoading, aStoppedLoadSwitchesAtOnceAndNamesTheFile)
{
    P processor (true);
    processor.prepareToPlay (44100.0, 512);

    const auto outside = writeAudio (musicFolder().getChildFile ("outside.wav"), makeAudio (2, 44100, ramp), 44100.0);
    loadInto (processor, outside, -1, -1.0);
    EXPECT_EQ (processor.currentPlayer, 1);
    EXPECT_FALSE (processor.playerSwitchPending);
    EXPECT_EQ (processor.getPlayerFileName(), outside.getFullPathName());
    EXPECT_EQ (processor.loopPlayback.takeSlotChange (1), LoopPlayback::SlotChange::filled);

    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("inside.wav");
    loadInto (processor, writeAudio (temporary, makeAudio (2, 44100, ramp), 44100.0), -1, -1.0);
    EXPECT_EQ (processor.currentPlayer, 0);
    EXPECT_EQ (processor.getPlayerFileName(), juce::String());
}

// 352359 / 88200 = 3.995 rounds to 4, and 354564 / 88200 = 4.02 rounds to 5. At 100 bpm a bar is
// 105840 frames, so the named file is exactly 4 bars. With sync on, the tempo stays 120 and 423360
// / 88200 = 4.8 gives 5. An explicit 90 bpm sets the tempo and leaves playBars at 2.
TEST (PlayerLoading, barsComeFromTheTempoOrTheFile)
{
    struct Case
    {
        const char* what;
        const char* name;
        int frames;
        double bpm;       // the load's tempo argument
        bool bpmSync;
        double expectedBpm;
        int expectedBars;
    };

    // 44.1 kHz, 4/4, 120 bpm: a bar is 88200 samples; playBars starts at 2.
    const Case cases[] {
        { "3.995 bars round down", "a.wav", 352359, -1.0, true, 120.0, 4 },
        { "4.02 bars round up", "b.wav", 354564, -1.0, true, 120.0, 5 },
        { "detected from the name", "beats-loop(4)-100.wav", 423360, -2.0, false, 100.0, 4 },
        { "detection asked for with sync on counts bars", "beats-loop(4)-100.wav", 423360, -2.0, true, 120.0, 5 },
        { "a tempo without bars leaves the bars", "c.wav", 88200, 90.0, true, 90.0, 2 },
    };

    for (const auto& c : cases)
    {
        P processor (true);
        processor.playBars = 2;
        processor.bpmSync = c.bpmSync;
        // Settings are latched before prepareToPlay, as in the Saving fixture of the player-jobs
        // tests.
        processor.latchSettings();
        processor.prepareToPlay (44100.0, 512);

        loadInto (processor, writeAudio (musicFolder().getChildFile (c.name), makeAudio (1, c.frames, ramp), 44100.0), -1, c.bpm);
        EXPECT_EQ (processor.bpm, c.expectedBpm) << c.what;
        EXPECT_EQ (processor.playBars, c.expectedBars) << c.what;
    }
}

// Detection (-2.0) on a name without a tempo keeps bpm 100 and bars 3, yet both parameters are
// still flagged changedForUi, so the interface refreshes them.
TEST (PlayerLoading, aDetectionThatFindsNothingStillReportsBothParameters)
{
    P processor (true);
    processor.bpmSync = false;
    processor.bpm = 100.0;
    processor.playBars = 3;
    processor.latchSettings();
    processor.prepareToPlay (44100.0, 512);

    // Cleared first so that the later flags can only come from the load.
    for (const int index : { P::bpmIndex, P::playBarsIndex })
        processor.getParam (index)->changedForUi = false;

    loadInto (processor, writeAudio (musicFolder().getChildFile ("plain.wav"), makeAudio (1, 44100, ramp), 44100.0), -1, -2.0);
    EXPECT_EQ (processor.bpm, 100.0);
    EXPECT_EQ (processor.playBars, 3);
    EXPECT_TRUE (processor.getParam (P::bpmIndex)->changedForUi);
    EXPECT_TRUE (processor.getParam (P::playBarsIndex)->changedForUi);
}

// A processor that was never prepared takes no load: slot 0 stays current and no slot reports a
// change. On a prepared one, an unreadable file after a good load leaves slot 1, its name and its
// file untouched, and leaves the processor not busy.
TEST (PlayerLoading, anUnpreparedProcessorOrUnreadableInputChangesNothing)
{
    const auto good = writeAudio (musicFolder().getChildFile ("good.wav"), makeAudio (2, 44100, ramp), 44100.0);

    P unprepared (true);
    loadInto (unprepared, good, -1, -1.0);
    EXPECT_EQ (unprepared.currentPlayer, 0);
    for (int slot = 0; slot < LoopPlayback::numSlots; ++slot)
        EXPECT_EQ (unprepared.loopPlayback.takeSlotChange (slot), LoopPlayback::SlotChange::none);
    EXPECT_EQ (unprepared.getPlayerFileName(), juce::String());

    P processor (true);
    processor.prepareToPlay (44100.0, 512);
    loadInto (processor, good, -1, -1.0);
    const auto bad = musicFolder().getChildFile ("bad.wav");
    bad.replaceWithText ("not audio at all");

    loadInto (processor, bad, -1, -1.0);
    EXPECT_EQ (processor.currentPlayer, 1);
    EXPECT_EQ (processor.getPlayerFileName(), good.getFullPathName());
    EXPECT_TRUE (processor.playerFile (1).existsAsFile());
    EXPECT_FALSE (processor.busy);
}

// Each failure yields a status "<path> not loaded: " plus the reason, logs exactly one message
// containing that status, and leaves the processor idle with the earlier loop, slot and name. The
// next successful load clears the status.
TEST (PlayerLoading, aFailedLoadSaysWhyAndLeavesTheLoopAsItWas)
{
    P processor (true);
    processor.prepareToPlay (44100.0, 512);
    const auto good = writeAudio (musicFolder().getChildFile ("good.wav"), makeAudio (2, 44100, ramp), 44100.0);
    loadInto (processor, good, -1, -1.0);
    const int slot = processor.currentPlayer;

    // A WAV whose rate field says 100 Hz.
    auto slow = writeAudio (musicFolder().getChildFile ("slow.wav"), makeAudio (2, 4410, ramp), 44100.0, 16);
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (slow.loadFileAsData (bytes));
        const auto* start = static_cast<const char*> (bytes.getData());
        // Finds the "fmt " chunk id. The sample rate sits 12 bytes after it: 4 for the id, 4 for
        // the size, 2 for the format tag and 2 for the channel count.
        const auto format = static_cast<size_t> (std::search (start, start + bytes.getSize(), "fmt ", "fmt " + 4) - start);
        // The four rate bytes end at format + 16, so the file must be longer than that.
        ASSERT_LT (format + 16, bytes.getSize());
        const juce::uint32 rate = 100;
        std::memcpy (bytes.begin() + format + 12, &rate, 4);
        slow.replaceWithData (bytes.getData(), bytes.getSize());
    }

    const auto empty = musicFolder().getChildFile ("empty.wav");
    empty.replaceWithText ({});
    const auto text = musicFolder().getChildFile ("text.flac");
    text.replaceWithText ("not audio at all");

    struct Case
    {
        juce::File file;
        const char* reason;
    };

    const Case cases[] {
        { empty, "it is empty" },
        { text, "not audio" },
        { musicFolder().getChildFile ("gone.wav"), "does not exist" },
        { musicFolder(), "is a folder" },
        { slow, "sample rate (100 Hz)" },
    };

    for (const auto& c : cases)
    {
        CapturingLogger logger;
        loadInto (processor, c.file, -1, -1.0);

        const auto expected = c.file.getFullPathName() + " not loaded: ";
        EXPECT_TRUE (processor.getStatusText().startsWith (expected)) << processor.getStatusText();
        EXPECT_TRUE (processor.getStatusText().contains (c.reason)) << processor.getStatusText();
        ASSERT_EQ (logger.messages.size(), 1) << c.reason;
        EXPECT_TRUE (logger.messages[0].contains (processor.getStatusText())) << logger.messages[0];

        EXPECT_FALSE (processor.busy) << c.reason;
        EXPECT_EQ (processor.currentPlayer, slot) << c.reason;
        EXPECT_NE (processor.loopPlayback.getPlayer (slot), nullptr) << c.reason;
        EXPECT_EQ (processor.getPlayerFileName(), good.getFullPathName()) << c.reason;
    }

    // The next load that works clears the message.
    loadInto (processor, good, -1, -1.0);
    EXPECT_EQ (processor.getStatusText(), juce::String());
}

// A state whose XML carries the loop as a file name plus base64 audio restores the player even
// though the file is deleted. A later load whose copy reads back 1000 bytes short must fail with
// the exact message, keep playing the 0.5 loop from the same slot, and leave the next state
// carrying the same name and content.
TEST (PlayerLoading, aCopyThatReadsShortFailsTheLoadAndKeepsTheLoopItsNameAndItsText)
{
    P processor (true);
    processor.prepareToPlay (48000.0, 480);

    // The loop plays from the audio a state carries, its file gone.
    const auto gone = musicFolder().getChildFile ("gone.wav");
    writeAudio (gone, makeAudio (2, 4800, [] (int) { return 0.5f; }), 48000.0);
    juce::MemoryBlock wav;
    ASSERT_TRUE (gone.loadFileAsData (wav));
    ASSERT_TRUE (gone.deleteFile());
    // With both strings empty, the state is only read, not rewritten. The second value joins the
    // stored name and content with "|", which lets the two states be compared.
    const auto stateWith = [&processor] (const juce::String& name, const juce::String& content)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));

        if (name.isNotEmpty() || content.isNotEmpty())
        {
            xml->setAttribute ("playerFileName", name);
            xml->setAttribute ("playerFileContent", content);
            juce::AudioProcessor::copyXmlToBinary (*xml, state);
        }

        return std::pair { state, xml->getStringAttribute ("playerFileName") + "|" + xml->getStringAttribute ("playerFileContent") };
    };
    const auto [carrying, stored] = stateWith (gone.getFullPathName(), wav.toBase64Encoding());
    processor.setStateInformation (carrying.getData(), static_cast<int> (carrying.getSize()));
    ASSERT_TRUE (drainJobs (processor));
    const int slot = processor.currentPlayer;
    ASSERT_NE (processor.loopPlayback.getPlayer (slot), nullptr);
    const auto before = stateWith ({}, {}).second;

    SpoilTrace trace;
    ASSERT_NO_FATAL_FAILURE (spoilNextCopy (processor, 1 - slot, SpoiledCopyFormat::Spoil::cutShort, trace));
    const auto other = writeAudio (musicFolder().getChildFile ("other.wav"), makeAudio (2, 9600, [] (int) { return 0.25f; }), 48000.0);
    CapturingLogger logger;
    loadInto (processor, other, 1);

    const auto expected = other.getFullPathName() + " not loaded: its copy in the working folder could not be read back: "
                          + "it ends before its audio does";
    EXPECT_EQ (processor.getStatusText(), expected);
    EXPECT_TRUE (logger.messages.contains ("LoadFile: " + expected)) << logger.messages.joinIntoString ("\n");
    EXPECT_EQ (processor.currentPlayer, slot);
    const auto* player = processor.loopPlayback.getPlayer (slot);
    ASSERT_NE (player, nullptr);
    EXPECT_EQ (player->getSample (0, 100), 0.5f);
    EXPECT_TRUE (stateWith ({}, {}).second == before) << "the next state carries the loop that plays, name and text";
}

// The held read blocks the loading thread until a stop is requested, and destroying the processor
// must request that stop. At most 48000 frames, one second at 48 kHz, may be asked for after it.
// Deletion must take under 5 s, well short of HeldReader's 30 s wait.
TEST (Teardown, aLongLoopBeingOpenedStopsAtTheNextPieceWhenTheProcessorGoes)
{
    SpoilTrace trace;
    auto processor = std::make_unique<P> (true);
    processor->prepareToPlay (48000.0, 480);
    ASSERT_NO_FATAL_FAILURE (spoilNextCopy (*processor, 1, SpoiledCopyFormat::Spoil::held, trace));
    const auto source = writeAudio (musicFolder().getChildFile ("long.wav"), makeAudio (2, 4800, ramp), 48000.0);
    // The job is queued directly, so the test does not wait for it to finish the way loadInto
    // does.
    ASSERT_TRUE (processor->queueJob (new LoadFile (processor->playerJobHost(), source, 1, -1.0)));
    ASSERT_TRUE (trace.opening.wait (30000)) << "the copy was never opened";

    const auto started = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    const auto deletionMs = juce::Time::getMillisecondCounterHiRes() - started;

    // The read under way when the stop came is a second of the three minutes; nothing after it.
    EXPECT_LE (trace.framesAfterStop.load(), 48000);
    EXPECT_LT (deletionMs, 5000.0);
}

// The header is made to claim 100 × 176400 frames, yet the load measures what is actually decoded:
// 176400 / 88200 = 2 bars. The copy holds between 176400 frames and 176400 plus the encoder's
// padding (2048 for Ogg).
TEST (PlayerLoading, aFileWhoseHeaderClaimsAHundredTimesItsLengthLoopsWhatItHolds)
{
    // Two bars at 120 bpm in 4/4 at 44.1 kHz.
    constexpr int length = 176400;
    const auto tone = makeAudio (2, length, [] (int i) { return 0.5f * std::sin (static_cast<float> (i) * 0.05f); });
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    struct Case
    {
        const char* name;
        Claimant format;
        juce::AudioFormat* encoder;
        int padding; ///< frames the encoder adds
    };

    const Case cases[] { { "lying.flac", Claimant::flac, &flac, 0 }, { "lying.ogg", Claimant::ogg, &ogg, 2048 } };

    for (const auto& c : cases)
    {
        P processor (true);
        processor.latchSettings();
        processor.prepareToPlay (44100.0, 512);

        auto bytes = encodeAudio (*c.encoder, tone, 44100.0, 16);
        ASSERT_TRUE (claimLength (c.format, bytes, 100 * length)) << c.name;
        const auto file = musicFolder().getChildFile (c.name);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << c.name;

        loadInto (processor, file, -1, -1.0);
        EXPECT_EQ (processor.playBars, 2) << c.name;

        const auto written = readAudio (processor.playerFile (processor.currentPlayer));
        ASSERT_TRUE (written.has_value()) << c.name;
        EXPECT_GE (written->audio.getNumSamples(), length) << c.name;
        EXPECT_LE (written->audio.getNumSamples(), length + c.padding) << c.name;
    }
}

// WAV, AIFF, FLAC and Ogg files must load with no change in length. The MP3 is made by the
// external lame encoder and may differ by up to 3000 frames.
TEST (PlayerLoading, readsEveryFormatItKnows)
{
    P processor (true);
    processor.prepareToPlay (44100.0, 512);
    const auto audio = makeAudio (2, 44100, [] (int i) { return 0.5f * std::sin (static_cast<float> (i) * 0.05f); });

    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    struct Case
    {
        const char* name;
        juce::AudioFormat* format;
        int bits;
        int tolerance; // encoders that pad the start or end
    };

    const Case cases[] { { "a.wav", nullptr, 24, 0 }, { "b.aiff", &aiff, 16, 0 }, { "c.flac", &flac, 24, 0 },
                         { "d.ogg", &ogg, 16, 0 } };

    for (const auto& c : cases)
    {
        // A null format lets writeAudio use its own default for a.wav.
        loadInto (processor, writeAudio (musicFolder().getChildFile (c.name), audio, 44100.0, c.bits, c.format), -1, -1.0);
        EXPECT_EQ (processor.getPlayerFileName(), musicFolder().getChildFile (c.name).getFullPathName()) << c.name;
        EXPECT_NEAR (readAudio (processor.playerFile (processor.currentPlayer))->audio.getNumSamples(), 44100, c.tolerance) << c.name;
    }

    // MP3: encoded by lame from a WAV.
    const auto wav = writeAudio (musicFolder().getChildFile ("e-source.wav"), audio, 44100.0, 16);
    const auto mp3 = musicFolder().getChildFile ("e.mp3");
    juce::ChildProcess lame;
    ASSERT_TRUE (lame.start (juce::StringArray { "lame", "--quiet", "-b", "128", wav.getFullPathName(), mp3.getFullPathName() }))
        << "lame (scripts/install-deps) encodes the MP3 fixture";
    ASSERT_TRUE (lame.waitForProcessToFinish (30000));
    ASSERT_TRUE (mp3.existsAsFile());

    loadInto (processor, mp3, -1, -1.0);
    EXPECT_EQ (processor.getPlayerFileName(), mp3.getFullPathName());
    const auto decoded = readAudio (processor.playerFile (processor.currentPlayer));
    ASSERT_TRUE (decoded.has_value());
    EXPECT_NEAR (decoded->audio.getNumSamples(), 44100, 3000) << "an MP3 carries encoder padding";
}

// With the output folder as the source, files are ordered by number and without regard to case:
// loop1, Loop2, loop10. readme.txt is skipped. Next wraps from the last file to the first, and
// previous from the first back to the last.
TEST (PlayerLoading, playNextAndPrevWalkTheFolderInOrder)
{
    P processor (true);
    processor.prepareToPlay (44100.0, 512);
    processor.outputFolder = musicFolder().getFullPathName();
    processor.latchSettings();

    for (const auto* name : { "loop10.wav", "Loop2.WAV", "loop1.wav" })
        writeAudio (musicFolder().getChildFile (name), makeAudio (1, 4410, ramp), 44100.0);

    musicFolder().getChildFile ("readme.txt").replaceWithText ("skip me");

    const auto stepTo = [&] (int index)
    {
        trigger (processor, index);
        EXPECT_TRUE (drainJobs (processor));
        return juce::File (processor.getPlayerFileName()).getFileName();
    };

    // Nothing loaded yet: the first file of the output folder.
    EXPECT_EQ (stepTo (P::playNextIndex), "loop1.wav");
    EXPECT_EQ (stepTo (P::playNextIndex), "Loop2.WAV");
    EXPECT_EQ (stepTo (P::playNextIndex), "loop10.wav");
    EXPECT_EQ (stepTo (P::playNextIndex), "loop1.wav");
    EXPECT_EQ (stepTo (P::playPrevIndex), "loop10.wav");
}

// 96000 frames at 48 kHz loaded as 1 bar become 88200 frames at 44.1 kHz after the rate change,
// and the slot reports filled. Playback then repeats at sample 88200 without falling silent before
// it.
TEST (PlayerLoading, aNewRateConvertsThePlayers)
{
    P processor (true);
    BlockDriver driver (processor, 48000.0, 480);
    loadInto (processor, writeAudio (musicFolder().getChildFile ("bar.wav"), makeAudio (2, 96000, ramp), 48000.0), 1);

    processor.prepareToPlay (44100.0, 441);
    ASSERT_TRUE (drainJobs (processor));

    const auto converted = readAudio (processor.playerFile (processor.currentPlayer));
    EXPECT_EQ (converted->sampleRate, 44100.0);
    EXPECT_EQ (converted->audio.getNumSamples(), 88200);
    EXPECT_EQ (processor.loopPlayback.takeSlotChange (processor.currentPlayer), LoopPlayback::SlotChange::filled);

    // One bar at 44.1 kHz: the converted loop restarts after 88200 samples.
    driver.sampleRate = 44100.0;
    driver.blockSize = 441;
    driver.head.play (0.0);
    const auto played = collectLoop (driver, processor, 88200 + 441);
    EXPECT_EQ (played[88200], played[0]);
    EXPECT_NE (played[88199], 0.0f);
}

} // namespace tessaroon
