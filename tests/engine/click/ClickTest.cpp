// The metronome: which beats click, where the sound lands in the blocks, which sound plays
// (built in, a chosen file, or the sound carried in the state), and loads racing the audio thread.

#include <engine/click/Click.h>
#include <EngineData.h>
#include <engine/files/MemoryBlockText.h>
#include <engine/processor/MyPluginProcessor.h>

#include "LoopFixtures.h"

#include "TestSupport.h"

#include <thread>

namespace tessaroon
{

using tessaroon::decodeMemoryBlockText;
using namespace PluginParameters;

namespace
{
    // Each test gets its own format manager, a one-thread low-priority pool and an unmuted click
    // with its parameters; the members are declared so that the click is built after, and
    // destroyed before, the manager and pool it refers to.
    struct ClickFixture : ::testing::Test
    {
        ClickFixture()
        {
            formats.registerBasicFormats();
            click.addParameters();
            click.mute = false;
        }

        void waitForLoad()
        {
            // Polls the loading flag for up to 10 s and fails the test if it is still set.
            const auto end = juce::Time::getMillisecondCounter() + 10000;
            while (click.loading && juce::Time::getMillisecondCounter() < end)
                juce::Thread::sleep (1);
            ASSERT_FALSE (click.loading) << "the load did not finish";

            juce::AudioBuffer<float> swap (2, 16);
            click.render (swap); // takes the new sample in
        }

        void prepareAndLoad (double rate)
        {
            // A new rate queues a load, as loadsFollowRateChangesOnlyOnceTheHostHasARate shows, so
            // waiting right after covers it.
            click.prepare (rate, 512);
            waitForLoad();
        }

        juce::AudioBuffer<float> renderBlock (int numSamples, int numChannels = 2)
        {
            juce::AudioBuffer<float> block (numChannels, numSamples);
            block.clear();
            click.render (block);
            return block;
        }

        /** The built-in click as floats, at its own rate. */
        juce::AudioBuffer<float> builtIn()
        {
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (
                std::make_unique<juce::MemoryInputStream> (EngineData::WoodBlockClick_wav, EngineData::WoodBlockClick_wavSize, false)));
            // The buffer is sized to the embedded file's full length at its own rate.
            juce::AudioBuffer<float> b (2, static_cast<int> (reader->lengthInSamples));
            reader->read (&b, 0, b.getNumSamples(), 0, true, true);
            return b;
        }

        juce::File writeWav (const juce::String& name, int numFrames, float level)
        {
            const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
            juce::WavAudioFormat wav;
            // The writer is destroyed as writeWav returns, which finishes the file before a test
            // reads it; each file is mono 16-bit at 44.1 kHz with every frame at level.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 44100.0, 1, 16, {}, 0));
            juce::AudioBuffer<float> b (1, numFrames);
            for (int i = 0; i < numFrames; ++i)
                b.setSample (0, i, level);
            writer->writeFromAudioSampleBuffer (b, 0, numFrames);
            return file;
        }

        /** Keeps the pool's one thread busy until poolReleased is signalled: jobs queued meanwhile wait. */
        void holdPool()
        {
            // poolReleased resets itself after waking one wait, so each hold needs its own signal;
            // the 10 s bound keeps a failing test from hanging.
            pool.addJob ([this] { poolReleased.wait (10000); });
        }

        juce::AudioFormatManager formats;
        juce::WaitableEvent poolReleased;
        juce::ThreadPool pool { 1, 0, juce::Thread::Priority::low };
        Click click { formats, pool, EngineData::WoodBlockClick_wav, EngineData::WoodBlockClick_wavSize };
    };
}

TEST_F (ClickFixture, registersItsParametersAndPattern)
{
    juce::StringArray ids;
    for (const auto& p : click.params)
        ids.add (p->id);

    // The six click parameters come in this order, followed by one owned array of 100 parameters
    // whose last pattern entry defaults to 1.
    EXPECT_EQ (ids, juce::StringArray ({ "mute", "gain", "startWithPlay", "fileName", "fileContent", "patternSize" }));
    ASSERT_EQ (click.ownedArrays.size(), 1);
    EXPECT_EQ (click.ownedArrays[0]->params.size(), 100);
    EXPECT_FLOAT_EQ (click.gain, 0.1258925f);
    EXPECT_EQ (click.pattern[99], 1);
}

TEST_F (ClickFixture, theBuiltInClickIsConvertedToTheHostRate)
{
    // The 1845 frames at 44.1 kHz scale with the rate: 1845 × 48000 / 44100 ≈ 2008.2 gives 2008,
    // twice that gives 4016 at 96 kHz, and half gives 922 at 22.05 kHz.
    for (const auto& [rate, frames] : { std::pair { 44100.0, 1845 }, std::pair { 48000.0, 2008 },
                                        std::pair { 96000.0, 4016 }, std::pair { 22050.0, 922 } })
    {
        prepareAndLoad (rate);
        EXPECT_EQ (click.getSampleLength(), frames) << rate << " Hz";
    }
}

TEST_F (ClickFixture, loadsFollowRateChangesOnlyOnceTheHostHasARate)
{
    click.queueLoad(); // a bulk load before the host prepared: nothing to convert to yet
    waitForLoad();
    EXPECT_EQ (click.getSampleLength(), 0);

    // Keep the pool busy so that queued loads can be counted.
    holdPool();

    click.prepare (44100.0, 512);
    // There are two jobs: the one holding the pool and the load the new rate queued behind it.
    EXPECT_EQ (pool.getNumJobs(), 2) << "a new rate queues a load";
    // The same rate only updates the block size.
    click.prepare (44100.0, 256);
    EXPECT_EQ (pool.getNumJobs(), 2) << "the same rate queues none";
    EXPECT_EQ (click.blockSize, 256);

    poolReleased.signal();
    waitForLoad();
    // Once released, the held load converts to 44.1 kHz and yields 1845 frames.
    EXPECT_EQ (click.getSampleLength(), 1845);
}

TEST_F (ClickFixture, aClickNearTheEndOfABlockContinuesInTheNext)
{
    prepareAndLoad (44100.0);
    const auto reference = builtIn();

    // Triggered at 412 in a 512-sample block, the first block holds click samples 0 to 99 at 412
    // to 511, and the second holds 100 to 611; the exact comparisons show that at 44.1 kHz the
    // sound plays unchanged, scaled by gain.
    click.trigger (412);
    const auto first = renderBlock (512);
    const auto second = renderBlock (512);

    for (int i = 0; i < 412; ++i)
        ASSERT_EQ (first.getSample (0, i), 0.0f) << i;
    for (int i = 0; i < 100; ++i)
        for (int ch : { 0, 1 })
            ASSERT_EQ (first.getSample (ch, 412 + i), reference.getSample (ch, i) * click.gain) << ch << ":" << i;
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (second.getSample (1, i), reference.getSample (1, 100 + i) * click.gain) << i;
}

TEST_F (ClickFixture, thePatternSkipsItsSilentBeatsEveryHundredBeats)
{
    prepareAndLoad (44100.0);
    // Silences beat 2; because the pattern repeats every 100 beats, beat 102 is silent too.
    click.pattern[2] = 0;

    std::vector<int> silentBeats;
    for (int beat = 0; beat < 105; ++beat)
    {
        click.trigger (0);
        // Read right after the trigger: a beat that queued no click is a silent one.
        if (click.getNumPendingClicks() == 0)
            silentBeats.push_back (beat);
        renderBlock (2048); // long enough for the click to end
    }

    EXPECT_EQ (silentBeats, (std::vector<int> { 2, 102 }));
}

TEST_F (ClickFixture, mutedBeatsQueueNothingButAdvanceThePattern)
{
    prepareAndLoad (44100.0);
    click.mute = true;

    for (int beat = 0; beat < 7; ++beat)
        click.trigger (0);

    EXPECT_EQ (click.getNumPendingClicks(), 0);
    // Seven muted triggers still move the pattern on by seven.
    EXPECT_EQ (click.patternIndex, 7);
    EXPECT_EQ (renderBlock (512).getMagnitude (0, 512), 0.0f);
}

TEST_F (ClickFixture, aMonoBlockGetsTheLeftChannelAndZeroGainAddsNothing)
{
    prepareAndLoad (44100.0);
    const auto reference = builtIn();

    click.trigger (0);
    const auto mono = renderBlock (64, 1);
    // A one-channel block gets channel 0 of the sound.
    EXPECT_EQ (mono.getSample (0, 10), reference.getSample (0, 10) * click.gain);

    click.gain = 0.0f;
    click.trigger (0);
    renderBlock (4096);
    EXPECT_EQ (renderBlock (512).getMagnitude (0, 512), 0.0f);
}

TEST_F (ClickFixture, aTempoLatchDropsThePendingClicks)
{
    prepareAndLoad (44100.0);
    click.trigger (0);
    // 256 of the click's 1845 frames have played; the rest must be dropped.
    renderBlock (256);

    click.requestTriggersCleared();
    EXPECT_EQ (renderBlock (512).getMagnitude (0, 512), 0.0f);
}

TEST_F (ClickFixture, theStateCarriesTheChosenSoundAfterItsFileIsGone)
{
    prepareAndLoad (44100.0);
    const auto file = writeWav ("knock.wav", 300, 0.25f);
    // A 300-frame mono file at 0.25, loaded at the same 44.1 kHz, keeps its 300 frames.
    click.fileName = file.getFullPathName();
    click.queueLoad();
    waitForLoad();
    EXPECT_EQ (click.getSampleLength(), 300);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // fileContent holds the file's bytes as JUCE's base64 text.
    EXPECT_EQ (click.fileContent, bytes.toBase64Encoding()) << "the chosen file's bytes travel in the state";

    juce::XmlElement state ("Tessaroon");
    click.saveToXml (&state, true, true, XmlMode::state);
    // With the file deleted, the restored click can only get the sound from the carried bytes.
    ASSERT_TRUE (file.deleteFile());

    Click restored (formats, pool, EngineData::WoodBlockClick_wav, EngineData::WoodBlockClick_wavSize);
    restored.addParameters();
    restored.prepare (44100.0, 512);
    restored.loadFromXml (state.getChildByName ("Click"), true, XmlMode::state);
    restored.applyLoadedValuesSilently (true);

    const auto end = juce::Time::getMillisecondCounter() + 10000;
    // The pool is shared with the first click, so both the loading flag and the pool's job count
    // must clear.
    while ((restored.loading || pool.getNumJobs() > 0) && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (1);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    // This render swaps in the loaded sound before its length is checked.
    restored.render (block);
    EXPECT_EQ (restored.getSampleLength(), 300);

    // Unmuted the way the fixture unmutes its own click, so that the trigger queues a click.
    restored.mute = false;
    restored.trigger (0);
    block.clear();
    restored.render (block);
    // Expects 0.25 times gain at sample 5, inside the 300-frame sound.
    EXPECT_FLOAT_EQ (block.getSample (0, 5), 0.25f * restored.gain);
    EXPECT_FLOAT_EQ (block.getSample (1, 5), 0.25f * restored.gain) << "a mono sound plays on both channels";
}

TEST_F (ClickFixture, aFailedLoadKeepsTheSoundAndPlaysNoQueuedClicks)
{
    prepareAndLoad (44100.0);

    // Bad carried bytes: a size followed by text that is not base64, a forged size, and no size at
    // all.
    for (const auto* content : { "12.not*base64", "2000000000.AAAA", "garbage" })
    {
        // The load waits behind a held pool, so the trigger surely comes while it is in progress.
        holdPool();
        click.fileContent = content;
        click.queueLoad();
        click.trigger (0); // while loading: dropped
        poolReleased.signal();
        waitForLoad();

        // The failed load keeps the built-in 1845-frame sound, and the trigger made while loading
        // left nothing queued.
        EXPECT_EQ (click.getSampleLength(), 1845) << content;
        EXPECT_EQ (renderBlock (512).getMagnitude (0, 512), 0.0f) << content;
    }
}

TEST_F (ClickFixture, loadsRacingTheAudioThreadAndStateSaves)
{
    prepareAndLoad (48000.0);
    const auto file = writeWav ("racing.wav", 700, 0.5f);
    click.fileName = file.getFullPathName();

    std::atomic<bool> done { false };
    // Calls loadSample on this thread, not through the pool, 40 times, saving the state after each
    // call, while the main thread triggers and renders.
    std::thread loader ([&]
    {
        for (int i = 0; i < 40; ++i)
        {
            click.loadSample();
            juce::XmlElement state ("Tessaroon");
            click.saveToXml (&state, true, true, XmlMode::state);
        }
        done = true;
    });

    float peak = 0.0f;
    while (! done)
    {
        click.trigger (0);
        peak = juce::jmax (peak, renderBlock (256).getMagnitude (0, 256));
    }
    loader.join();

    // The peak must stay finite while loads swap the sound under the renders.
    EXPECT_TRUE (std::isfinite (peak));
    // Swaps in the last load.
    renderBlock (16);
    EXPECT_EQ (click.getSampleLength(), 762) << "700 frames at 44.1 kHz become 762 at 48 kHz";
}

TEST_F (ClickFixture, loadsRacingStateLoadsAndEachOtherOnSeveralThreads)
{
    // A host sets states on its own thread while the pool loads the sound the last one named, so
    // the name and the carried bytes change under running loads; more loads of the same click run
    // on two other threads, and a second instance converts its own sound meanwhile.
    prepareAndLoad (48000.0);
    const auto shortSound = writeWav ("short.wav", 300, 0.5f);
    const auto longSound = writeWav ("long.wav", 700, 0.25f);

    std::vector<std::unique_ptr<juce::XmlElement>> states;

    for (const auto& file : { shortSound, longSound })
    {
        click.fileName = file.getFullPathName();
        click.loadSample();
        juce::XmlElement state ("Tessaroon");
        click.saveToXml (&state, true, true, XmlMode::state);
        // Keeps a copy of only the Click child, the element that loadFromXml takes.
        states.push_back (std::make_unique<juce::XmlElement> (*state.getChildByName ("Click")));
    }

    // The long sound is now known only by the bytes its state carries.
    states.back()->setAttribute ("fileName", "");
    const auto longContent = states.back()->getStringAttribute ("fileContent");

    juce::AudioFormatManager otherFormats;
    otherFormats.registerBasicFormats();
    // Its own format manager and pool, so its loads share nothing with the first click's.
    juce::ThreadPool otherPool { 1, 0, juce::Thread::Priority::low };
    Click other { otherFormats, otherPool, EngineData::WoodBlockClick_wav, EngineData::WoodBlockClick_wavSize };
    other.addParameters();
    other.prepare (96000.0, 512);

    std::atomic<bool> done { false };
    std::vector<std::thread> threads;
    threads.emplace_back ([&]
    {
        // Ends on the long sound's state.
        for (int i = 0; i < 60; ++i)
        {
            // i % 2 alternates the short and long states; i = 59 ends on the long one.
            click.loadFromXml (states[static_cast<size_t> (i % 2)].get(), true, XmlMode::state);
            click.applyLoadedValuesSilently (true);
        }
        done = true;
    });

    // Two threads load the first click and one loads the second until the state thread is done.
    for (auto* loading : { &click, &click, &other })
        threads.emplace_back ([&done, loading]
        {
            while (! done)
                loading->loadSample();
        });

    while (! done)
    {
        click.trigger (0);
        renderBlock (256);
    }

    for (auto& thread : threads)
        thread.join();

    // Loads queued by the state loads must finish, within 30 s, before the final checks.
    EXPECT_TRUE (test::pumpUntil ([&] { return pool.getNumJobs() == 0 && otherPool.getNumJobs() == 0; }, 30000));
    EXPECT_EQ (click.fileName, juce::String()) << "the last state named no file";
    EXPECT_TRUE (click.fileContent == longContent) << "a load of an earlier state's file wrote its bytes over the last state's";

    // A fresh load from the bytes the last state carries.
    click.queueLoad();
    waitForLoad();
    EXPECT_EQ (click.getSampleLength(), 762) << "the last state's sound: 700 frames at 44.1 kHz become 762 at 48 kHz";

    // No file was set on the second click, so it loads the built-in sound: 4016 frames at 96 kHz,
    // as in theBuiltInClickIsConvertedToTheHostRate.
    other.queueLoad();
    EXPECT_TRUE (test::pumpUntil ([&] { return otherPool.getNumJobs() == 0; }, 30000));
    juce::AudioBuffer<float> block (2, 16);
    other.render (block);
    EXPECT_EQ (other.getSampleLength(), 4016) << "the built-in click at 96 kHz";
}

TEST (ClickInProcessor, aSoundChosenThroughTheChangePathRacesItsLoads)
{
    // The editor picks one sound after another while the pool loads the ones picked before: the
    // name changes under running loads.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    std::vector<juce::File> sounds;

    // Two silent mono 16-bit files at 44.1 kHz, of 300 and 700 frames, in the temporary folder.
    for (const int frames : { 300, 700 })
    {
        const auto file = folder.getChildFile ("sound" + juce::String (frames) + ".wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 44100.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> b (1, frames);
        b.clear();
        writer->writeFromAudioSampleBuffer (b, 0, frames);
        sounds.push_back (file);
    }

    MyPluginProcessor processor (true);
    processor.prepareToPlay (48000.0, 512);
    auto& click = *processor.click;
    auto& fileName = *click.getParam (Click::fileNameIndex);

    std::thread editor ([&]
    {
        // Ends on the long sound.
        for (int i = 0; i < 40; ++i)
            fileName.setValueFromVar (sounds[static_cast<size_t> (i % 2)].getFullPathName(), nullptr, false,
                                      ChangeSource::userInterface);
    });

    editor.join();
    // drainJobs must report that every queued load has run before the checks.
    ASSERT_TRUE (test::drainJobs (processor));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (sounds.back().loadFileAsData (bytes));
    EXPECT_EQ (click.fileName, sounds.back().getFullPathName());
    EXPECT_TRUE (click.fileContent == bytes.toBase64Encoding()) << "the state carries the chosen sound";

    juce::AudioBuffer<float> block (2, 16);
    // The render swaps in the last load before its length is checked.
    click.render (block);
    EXPECT_EQ (click.getSampleLength(), 762) << "700 frames at 44.1 kHz become 762 at 48 kHz";
}

//==============================================================================
TEST (MemoryBlockText, decodesOnlyConsistentTextWithinTheLimit)
{
    juce::MemoryBlock original;
    // Appends one byte of each i, 1000 bytes in all.
    for (int i = 0; i < 1000; ++i)
        original.append (&i, 1);
    // JUCE's base64 text begins with the byte count and a dot, which the bad cases below tamper
    // with.
    const auto text = original.toBase64Encoding();

    juce::MemoryBlock decoded;
    EXPECT_TRUE (decodeMemoryBlockText (text, decoded, 1000));
    EXPECT_EQ (decoded, original);

    // Besides the two commented cases come a negative size, an empty size, no size at all, and the
    // valid text cut short by one character.
    for (const auto& bad : { juce::String ("999") + text.fromFirstOccurrenceOf (".", true, false), // declared size too small
                             juce::String ("2000000000.AAAA"),                                       // forged size
                             juce::String ("-4.AAAA"), juce::String (".AAAA"), juce::String ("AAAA"),
                             text.dropLastCharacters (1) })
    {
        EXPECT_FALSE (decodeMemoryBlockText (bad, decoded, 1000)) << bad.substring (0, 20);
        // A rejected text leaves decoded empty, even though it held the 1000 bytes before.
        EXPECT_EQ (decoded.getSize(), 0u);
    }

    // The same valid 1000 bytes fail under a limit of 999.
    EXPECT_FALSE (decodeMemoryBlockText (text, decoded, 999)) << "over the limit";
}

} // namespace tessaroon
