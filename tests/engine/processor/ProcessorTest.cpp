/*
 * Tests for the plug-in processor, each building its own processor. They check the parameter
 * registry by index, the parameters the host sees and which of them are meta, and the defaults in
 * an empty sandbox. They check how a DefaultSettings.xml is copied, migrated, rejected or applied
 * at the next start, which bus layouts are accepted, and how parameter changes react. The
 * remaining tests cover the order in which queued jobs end against the removal of the working
 * folder, drops and drag copies on the waveform views, and that a life without an editor never
 * starts the window system.
 */
#include "FileSizeLimit.h"
#include "LoopFixtures.h"
#include "views/ViewPresses.h"

#include <engine/processor/MyPluginProcessor.h>
#include <engine/processor/PlayerJobs.h>

#include <FileSizeLimit.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

using namespace PluginParameters;

namespace tessaroon
{

using P = MyPluginProcessor;

namespace
{
    // One expected registry row: the index getParam takes, the parameter id, and whether the host
    // is shown it. The 56 rows marked automatable plus the three click parameters make the 59 host
    // parameters checked below.
    struct Entry
    {
        int index;
        const char* name;
        bool automatable;
    };

    // The registry as the host, the editor and the standalone program address it.
    const Entry registry[] {
        { 0, "lastUIWidth", false }, { 1, "lastUIHeight", false }, { 2, "playBars", true }, { 3, "playMute", true },
        { 4, "playGain", true }, { 5, "sendToRec", true }, { 6, "playSave", true }, { 7, "playUndo", true },
        { 8, "playRedo", true }, { 9, "recBars", true }, { 10, "recMute", true }, { 11, "recGain", true },
        { 12, "rec1Save", true }, { 13, "rec2Save", true }, { 14, "rec1LoadToPlay", true }, { 15, "rec2LoadToPlay", true },
        { 16, "clearPlayer", true }, { 17, "endMode", false }, { 18, "ignore1AutoSave", true },
        { 19, "autoSaveOnStop", true }, { 20, "autoLoad", true }, { 21, "autoSaveOnEnd", true }, { 22, "overwrite", true },
        { 23, "bpmFolderOn", true }, { 24, "contentFolderOn", true }, { 25, "bpmSuffixOn", true },
        { 26, "contentPrefixOn", true }, { 27, "addBars", true }, { 28, "outputFolder", false },
        { 29, "dragAndDropFolder", false }, { 30, "content", false }, { 31, "fileName", false },
        { 32, "addFileDefaultFolder", false }, { 33, "playerFileName", false }, { 34, "playerFileContent", false },
        { 35, "savePlayerThreshold", false }, { 36, "playTo34", true }, { 37, "inputTo34", true }, { 38, "bitDepth", false },
        { 39, "silenceThreshold", true }, { 40, "crossFadeOn", false }, { 41, "crossFadeLengthInSec", false },
        { 42, "recBars1", true }, { 43, "recBars2", true }, { 44, "recBars3", true }, { 45, "recBars4", true },
        { 46, "recBars6", true }, { 47, "recBars8", true }, { 48, "recBars12", true }, { 49, "recBars16", true },
        { 50, "playMinus4Bars", true }, { 51, "playMinus3Bars", true }, { 52, "playMinus2Bars", true },
        { 53, "playMinus1Bars", true }, { 54, "playPlus1Bars", true }, { 55, "playPlus2Bars", true },
        { 56, "playPlus3Bars", true }, { 57, "playPlus4Bars", true }, { 58, "playMinus3Beats", true },
        { 59, "playMinus2Beats", true }, { 60, "playMinus1Beats", true }, { 61, "playPlus1Beats", true },
        { 62, "playPlus2Beats", true }, { 63, "playPlus3Beats", true }, { 64, "startMode", true },
        { 65, "startButton", true }, { 66, "recReset", true }, { 67, "inputMode", true }, { 68, "bpmSync", false },
        { 69, "bpm", false }, { 70, "timeSigNum", false }, { 71, "timeSigDen", false }, { 72, "playPrev", true },
        { 73, "playNext", true },
    };

    // The user's documents directory. Default output paths and the "Tessaroon" parent folder,
    // where the default settings file is looked for, are resolved under it.
    juce::File documentsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    }

    /** Writes a "DefaultSettings.xml" with recBars 4 and the given output folder to file. */
    void writeDefaultSettings (const juce::File& file, const juce::String& outputFolder)
    {
        P source (true);
        source.recBars = 4;
        source.outputFolder = outputFolder;
        // The loading test expects addFileDefaultFolder to come back equal to the output folder.
        // This value is therefore not what a processor reading the preset ends up with.
        source.addFileDefaultFolder = "/somewhere/else";
        // ASSERT_TRUE inside a void helper returns only from the helper, so a failed write marks
        // the test failed and the caller still goes on.
        ASSERT_TRUE (source.saveToFile (file, true, {}, XmlMode::preset));
    }
}

// Checks that the registry has exactly numRegistryParams entries, that each index holds the
// expected id and automatable flag, and that there are two child groups: a 1000-entry content
// prefix array and the click.
TEST (Registry, registersEveryParameterUnderItsIndex)
{
    P processor (true);
    // Asserted first so that a short registry stops the test before getParam is asked for an index
    // it lacks.
    ASSERT_EQ (processor.params.size(), P::numRegistryParams);

    for (const auto& entry : registry)
    {
        const auto& param = processor.getParam (entry.index);
        EXPECT_EQ (param->id, entry.name) << entry.index;
        EXPECT_EQ (param->automatable, entry.automatable) << entry.name;
    }

    ASSERT_EQ (processor.childGroups.size(), 2);
    EXPECT_EQ (processor.childGroups[P::contentPrefixArrayIndex]->xmlName, "contentPrefixArray");
    EXPECT_EQ (processor.childGroups[P::contentPrefixArrayIndex]->params.size(), 1000);
    EXPECT_EQ (processor.childGroups[P::clickIndex], processor.click.get());
}

// The host's list is the automatable registry entries in index order, followed by the three click
// parameters: 56 + 3 = 59. The parameter's name and its ID must both match the expected string at
// each position.
TEST (Registry, hostSeesFiftyNineNamedParameters)
{
    P processor (true);
    juce::StringArray expected;

    for (const auto& entry : registry)
        if (entry.automatable)
            expected.add (entry.name);

    expected.addArray ({ "Click_mute", "Click_gain", "Click_startWithPlay" });

    const auto& hostParams = processor.getParameters();
    ASSERT_EQ (hostParams.size(), 59);
    // getNumParameters must agree with the size of getParameters.
    ASSERT_EQ (processor.getNumParameters(), 59);

    for (int i = 0; i < hostParams.size(); ++i)
    {
        EXPECT_EQ (hostParams[i]->getName (100), expected[i]) << i;
        // The cast must succeed for every host parameter, so each one carries an ID and that ID
        // equals its displayed name.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (hostParams[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->paramID, expected[i]);
    }
}

// The check runs in both directions: these 18 must report isMetaParameter, and every other host
// parameter, the click ones included, must not.
TEST (Registry, metaParametersAreThoseThatSetOthers)
{
    P processor (true);
    const juce::StringArray meta { "playBars", "playUndo", "playRedo", "recBars", "rec1Save", "rec2Save",
                                   "rec1LoadToPlay", "rec2LoadToPlay", "clearPlayer", "autoSaveOnStop",
                                   "recBars1", "recBars2", "recBars3", "recBars4", "recBars6", "recBars8",
                                   "recBars12", "recBars16" };

    for (auto* param : processor.getParameters())
        EXPECT_EQ (param->isMetaParameter(), meta.contains (param->getName (100))) << param->getName (100);
}

// With no settings file present, a new processor holds these built-in defaults, click included.
TEST (Registry, startsWithTheDefaultsInAnEmptySandbox)
{
    P processor (true);

    EXPECT_EQ (processor.lastUIWidth, 840);
    EXPECT_EQ (processor.lastUIHeight, 594);
    EXPECT_EQ (processor.playBars, 1);
    EXPECT_EQ (processor.recBars, 1);
    EXPECT_EQ (processor.playGain, 1.0f);
    EXPECT_EQ (processor.recGain, 1.0f);
    EXPECT_TRUE (processor.sendToRec);
    EXPECT_TRUE (processor.bpmSuffixOn && processor.contentPrefixOn && processor.addBars);
    EXPECT_FALSE (processor.overwrite || processor.bpmFolderOn || processor.contentFolderOn || processor.autoSaveOnEnd);
    // The default output folder is "Tessaroon/Recordings" under the documents folder, as a full
    // path string.
    EXPECT_EQ (processor.outputFolder, documentsFolder().getChildFile ("Tessaroon/Recordings").getFullPathName());
    EXPECT_TRUE (processor.dragAndDropFolder.isEmpty() && processor.content.isEmpty());
    EXPECT_EQ (processor.fileName, "loop");
    EXPECT_TRUE (processor.addFileDefaultFolder.isEmpty());
    EXPECT_EQ (processor.savePlayerThreshold, 4520);
    EXPECT_EQ (processor.bitDepth, 24);
    EXPECT_DOUBLE_EQ (processor.silenceThreshold, 0.0031);
    EXPECT_TRUE (processor.crossFadeOn);
    EXPECT_DOUBLE_EQ (processor.crossFadeLengthInSec, 0.05);
    EXPECT_EQ (processor.startMode, 0);
    EXPECT_TRUE (processor.startButton);
    EXPECT_EQ (processor.inputMode, 0);
    EXPECT_TRUE (processor.bpmSync);
    EXPECT_EQ (processor.bpm, 120.0);
    EXPECT_EQ (processor.timeSigNum, 4);
    EXPECT_EQ (processor.timeSigDen, 4);
    EXPECT_TRUE (processor.click->mute);
    EXPECT_FLOAT_EQ (processor.click->gain, 0.1258925f);
    EXPECT_EQ (processor.click->patternSize, 4);

    const juce::StringArray tags { "beats", "bass", "keys", "guitar", "brass", "instru", "fx" };

    // Only the first seven content prefixes have tags; every later slot up to numContentPrefixes
    // must be an empty string.
    for (int i = 0; i < P::numContentPrefixes; ++i)
    {
        EXPECT_EQ (processor.contentPrefixes[static_cast<size_t> (i)], i < tags.size() ? tags[i] : juce::String()) << i;
    }

    EXPECT_TRUE (MyPluginProcessor::defaultOutputFolder().isDirectory());
    // The name is built from fileName "loop", the bar count 1 in brackets and the tempo 120,
    // because addBars and bpmSuffixOn start on.
    EXPECT_EQ (processor.getPendingOutputFile(), MyPluginProcessor::defaultOutputFolder().getChildFile ("loop(1)-120.wav"));
}

// A settings file in the parent folder is copied into settingsFolder when a processor starts. That
// first processor still runs on the defaults (recBars 1); only the next processor applies the
// file.
TEST (DefaultSettings, fileInTheParentIsCopiedThenAppliedAtTheNextStart)
{
    const auto output = documentsFolder().getChildFile ("Loaded Output").getFullPathName();
    writeDefaultSettings (documentsFolder().getChildFile ("Tessaroon/DefaultSettings.xml"), output);
    const auto copy = P::settingsFolder().getChildFile ("DefaultSettings.xml");
    ASSERT_FALSE (copy.exists());

    {
        P first (true);
        EXPECT_TRUE (copy.existsAsFile());
        EXPECT_EQ (first.recBars, 1);
        EXPECT_TRUE (first.addFileDefaultFolder.isEmpty());
    }

    P second (true);
    EXPECT_EQ (second.recBars, 4);
    // Loading recBars 4 also sets takeBars to 4.
    EXPECT_EQ (second.takeBars, 4);
    EXPECT_EQ (second.outputFolder, output);
    // addFileDefaultFolder follows the loaded output folder, not the "/somewhere/else" that was
    // written.
    EXPECT_EQ (second.addFileDefaultFolder, output);
    // The processor creates the loaded output folder when it does not exist.
    EXPECT_TRUE (juce::File (output).isDirectory());
}

// The copy is cut off partway, so the processor must delete the partial copy and log a message
// naming the source file.
TEST (DefaultSettings, aCopyFromTheParentCutShortLeavesNoFileAndSaysSo)
{
    const auto parent = documentsFolder().getChildFile ("Tessaroon/DefaultSettings.xml");
    const auto copy = P::settingsFolder().getChildFile ("DefaultSettings.xml");

    // Processors are made in the child only, the one that writes the file too: the test process
    // must have no thread of its own when it forks (a processor leaves its folder's removal
    // running behind it).
    const auto ended = test::runInChildProcess ([&]
    {
        writeDefaultSettings (parent, documentsFolder().getChildFile ("Loaded Output").getFullPathName());
        // Caps file writes in the child at half the source file's size, so copying the file cannot
        // complete.
        test::limitFileSize (parent.getSize() / 2);
        test::CapturingLogger log;
        P first (true);
        EXPECT_FALSE (copy.exists()) << "no cut copy to load at the next start";
        EXPECT_TRUE (log.messages.joinIntoString ("\n").contains (parent.getFullPathName() + " was not copied for the next start: "))
            << log.messages.joinIntoString ("\n");
    });
    // The child's exit code is 0 only when the child ran to its end without failing.
    EXPECT_EQ (ended, 0);
}

// The root element is not the one the processor reads, so recBars="7" is ignored and the default 1
// stays.
TEST (DefaultSettings, aFileForAnotherProgramLeavesTheDefaults)
{
    ASSERT_TRUE (P::settingsFolder().createDirectory());
    ASSERT_TRUE (P::settingsFolder().getChildFile ("DefaultSettings.xml").replaceWithText ("<Other recBars=\"7\"/>"));

    P processor (true);
    EXPECT_EQ (processor.recBars, 1);
}

// A relative outputFolder is not used; files go to the default output folder. The path-like
// fileName is kept as text, but the pending file still resolves inside the default folder.
TEST (DefaultSettings, hostileTextsStayInsideTheOutputFolder)
{
    ASSERT_TRUE (P::settingsFolder().createDirectory());
    ASSERT_TRUE (P::settingsFolder().getChildFile ("DefaultSettings.xml").replaceWithText (
        "<Tessaroon outputFolder=\"relative\" fileName=\"../../../x\" bpmSuffixOn=\"0\" addBars=\"0\"/>"));

    P processor (true);
    EXPECT_EQ (processor.fileName, "../../../x");
    // "x.wav" has no bar count or tempo because addBars and bpmSuffixOn are off in the file.
    EXPECT_EQ (processor.getPendingOutputFile(), P::defaultOutputFolder().getChildFile ("x.wav"));
}

// Runs with and without an extra file in the old "Tessaroon Presets" folder. The settings file is
// moved to the Tessaroon folder in both runs; the old folder is removed only when the move leaves
// it empty.
TEST (DefaultSettings, migrationMovesTheFileAndRemovesOnlyAnEmptyOldFolder)
{
    const auto old = documentsFolder().getChildFile ("Tessaroon Presets");

    for (const bool keepsOtherFiles : { true, false })
    {
        writeDefaultSettings (old.getChildFile ("DefaultSettings.xml"), "/x");

        if (keepsOtherFiles)
        {
            ASSERT_TRUE (old.getChildFile ("mine.xml").create());
        }

        {
            P processor (true);
        }

        EXPECT_TRUE (documentsFolder().getChildFile ("Tessaroon/DefaultSettings.xml").existsAsFile());
        EXPECT_FALSE (old.getChildFile ("DefaultSettings.xml").exists());
        EXPECT_EQ (old.isDirectory(), keepsOtherFiles);
        EXPECT_EQ (old.getChildFile ("mine.xml").existsAsFile(), keepsOtherFiles);
        // Cleanup so the second round starts with an empty old folder.
        old.getChildFile ("mine.xml").deleteFile();
    }
}

// The default layout has two output buses, the second one disabled. Each case changes one bus of
// that layout and expects the given verdict.
TEST (Buses, acceptStereoAndMonoButNothingWiderOrMissing)
{
    P processor (true);
    auto layout = processor.getBusesLayout();
    ASSERT_EQ (layout.outputBuses.size(), 2);
    EXPECT_TRUE (layout.outputBuses[1].isDisabled());
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout));

    struct Case
    {
        const char* what;
        bool isInput;
        int bus;
        juce::AudioChannelSet set;
        bool supported;
    };

    const Case cases[] {
        { "outputs 3/4 on", false, 1, juce::AudioChannelSet::stereo(), true },
        { "mono input", true, 0, juce::AudioChannelSet::mono(), true },
        { "5.1 main output", false, 0, juce::AudioChannelSet::create5point1(), false },
        { "no main input", true, 0, juce::AudioChannelSet::disabled(), false },
    };

    for (const auto& c : cases)
    {
        auto changed = layout;
        (c.isInput ? changed.inputBuses : changed.outputBuses).getReference (c.bus) = c.set;
        EXPECT_EQ (processor.checkBusesLayoutSupported (changed), c.supported) << c.what;
    }

    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
}

// Pressing the 4-bar button from the UI sets recBars and takeBars to 4. The recording view then
// shows 8.0 s: 4 bars × 4 beats × 0.5 s per beat at the default 120 bpm in 4/4.
TEST (ParameterReactions, oneTouchTakeLengthsSetRecBarsAndTheTakeLength)
{
    P processor (true);
    processor.getParam (P::recBars4Index)->setValueFromVar (true, nullptr, false, ChangeSource::userInterface);
    EXPECT_EQ (processor.recBars, 4);
    EXPECT_EQ (processor.takeBars, 4);
    EXPECT_DOUBLE_EQ (processor.recordingThumbnails[0].getDisplayEnd(), 8.0);

    // The name is found by a job: it looks at the output folder.
    ASSERT_TRUE (test::drainJobs (processor));
    // The "(4)" part of the name is the new bar count.
    EXPECT_EQ (processor.getPendingOutputFile().getFileName(), "loop(4)-120.wav");
}

// A bpm of 0 and a denominator of 0 are refused, so the current values stay at 120 and 4. A valid
// tempo of 90 is taken over, and with recBars 4 the test pins that recBars becomes 3.
TEST (ParameterReactions, tempoAndSignatureThatCannotRunAreNotTakenOver)
{
    P processor (true);
    processor.bpm = 0.0;
    processor.getParam (P::bpmIndex)->notifyValueChanged (true, ChangeSource::program);
    EXPECT_EQ (processor.currentBpm, 120.0);

    processor.timeSigDen = 0;
    processor.getParam (P::timeSigDenIndex)->notifyValueChanged (true, ChangeSource::program);
    EXPECT_EQ (processor.currentTimeSigDen, 4);

    processor.bpm = 90.0;
    processor.recBars = 4;
    processor.getParam (P::bpmIndex)->notifyValueChanged (true, ChangeSource::program);
    EXPECT_EQ (processor.currentBpm, 90.0);
    EXPECT_EQ (processor.recBars, 3);
}

namespace
{
    /** What became of one job at teardown. */
    struct JobTrace
    {
        // sawFolder starts true so that a job that never runs does not fail the folder check.
        // running is signalled once the job has begun.
        std::atomic<bool> started { false }, ended { false }, stopped { false }, sawFolder { true };
        juce::WaitableEvent running;
    };

    /** File work of a lane's kind that takes `milliseconds` unless asked to stop first, then notes
        whether the working folder was still there. */
    class TracedJob : public JobLane::Job
    {
    public:
        TracedJob (JobLane::AtClose atClose, juce::File folder, int milliseconds, JobTrace& jobTrace)
            : JobLane::Job ("TracedJob", atClose), workingFolder (folder), duration (milliseconds), trace (jobTrace)
        {
        }

        // Polls every 1 ms until the duration has passed or shouldExit asks it to stop, and
        // records whether it was asked. Either way it then checks the folder and reports finished.
        JobStatus runJob() override
        {
            trace.started = true;
            trace.running.signal();

            for (const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (duration);
                 juce::Time::getMillisecondCounter() < end && ! trace.stopped; juce::Thread::sleep (1))
                trace.stopped = shouldExit();

            trace.sawFolder = workingFolder.isDirectory();
            trace.ended = true;
            return jobHasFinished;
        }

    private:
        juce::File workingFolder;
        int duration;
        JobTrace& trace;
    };
}

// The running load is asked to stop but still ends, and the queued save marked finish still runs.
// The queued load marked stop never starts, and both take saves run to their end. Every job that
// runs must still see the working folder, and the folder is gone once the processor is destroyed.
TEST (Teardown, savesFinishAndPlayerWorkStopsBeforeTheWorkingFolderGoes)
{
    using AtClose = JobLane::AtClose;

    struct Case
    {
        const char* what;
        bool onTakeLane;
        AtClose atClose;
        int milliseconds;
        bool runs, stops;
    };

    // The player lane first runs a load that would take ten minutes; behind it wait a loop save
    // and another load. The take lane has two slow saves.
    const Case cases[] {
        { "running load", false, AtClose::stop, 600000, true, true },
        { "queued loop save", false, AtClose::finish, 10, true, false },
        { "queued load", false, AtClose::stop, 10, false, false },
        { "take save", true, AtClose::finish, 200, true, false },
        { "queued take save", true, AtClose::finish, 200, true, false },
    };

    // Declared outside the processor's scope because the jobs hold references to these traces
    // while the processor's destructor runs them.
    std::array<JobTrace, std::size (cases)> traces;
    juce::File folder;

    {
        P processor (true);
        // Copied out so that the folder can be checked after the processor is destroyed.
        folder = processor.workingFolder;

        for (size_t i = 0; i < std::size (cases); ++i)
        {
            const auto& c = cases[i];
            auto* job = new TracedJob (c.atClose, folder, c.milliseconds, traces[i]);
            ASSERT_TRUE (c.onTakeLane ? processor.takeLane.queue (job) : processor.queueJob (job)) << c.what;
        }

        // Waits until the ten-minute load is running, so teardown begins while it runs rather than
        // before it starts.
        ASSERT_TRUE (traces[0].running.wait (20000));
    }

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        EXPECT_EQ (traces[i].started.load(), c.runs) << c.what;
        EXPECT_EQ (traces[i].ended.load(), c.runs) << c.what << ": the processor went while it ran";
        EXPECT_EQ (traces[i].stopped.load(), c.stops) << c.what;
        EXPECT_TRUE (traces[i].sawFolder) << c.what;
    }

    EXPECT_FALSE (folder.exists());
}

// Dropping two files onto a player view queues a single load, of the first file, with the bpm and
// undoable values this test pins.
TEST (WaveformViews, aFileDroppedOnAPlayerViewQueuesOneLoadWithTempoDetection)
{
    P processor (true);

    // Held behind a busy pool, the queued load can be looked at.
    juce::WaitableEvent release;
    // A job that blocks holds the pool busy, so the load stays queued at index 1 where it can be
    // inspected.
    processor.jobPool.addJob ([&] { release.wait (10000); });
    processor.playingThumbnails[1]->filesDropped ({ "/music/first.wav", "/music/second.wav" }, 10, 10);

    ASSERT_EQ (processor.jobPool.getNumJobs(), 2);
    const auto* load = dynamic_cast<LoadFile*> (processor.jobPool.getJob (1));
    ASSERT_NE (load, nullptr);
    EXPECT_EQ (load->file, juce::File ("/music/first.wav"));
    EXPECT_EQ (load->bpm, -2.0);
    EXPECT_EQ (load->undoable, 1);
    // Lets the blocking job end so the pool does not wait up to 10 s at teardown.
    release.signal();
}

// A view with no audio prepares no copy, so getDragFile stays the empty File.
TEST (WaveformViews, viewsWithoutAudioOfferNoDrag)
{
    P processor (true);

    for (auto& view : processor.recordingThumbnails)
    {
        view.prepareDragCopy();
        EXPECT_EQ (view.getDragFile(), juce::File());
    }

    for (auto& view : processor.playingThumbnails)
    {
        view->prepareDragCopy();
        EXPECT_EQ (view->getDragFile(), juce::File());
    }
}

TEST (WaveformViews, theLoopsDragCopyIsOfferedAgainUntilItsSlotHoldsOtherAudio)
{
    P processor (true);
    BlockDriver driver (processor, 44100.0, 512);
    const auto chosen = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("My Drops");
    // Drag copies are made under this subfolder of the chosen drag-and-drop folder.
    const auto root = chosen.getChildFile ("Tessaroon-DragAndDrop");
    processor.dragAndDropFolder = chosen.getFullPathName();

    // Writes one second of stereo audio at 44100 Hz with every sample equal to value, so a copy
    // shows which loop it came from.
    const auto loopOf = [] (const char* name, float value)
    {
        return writeAudio (documents (name), makeAudio (2, 44100, [value] (int) { return value; }), 44100.0);
    };

    loadInto (processor, loopOf ("a.wav", 0.25f), 1, 120.0);
    // Added because the test then expects the view's slot 1 to be the current player.
    driver.runBlock(); // the audio thread takes up the loop
    ASSERT_EQ (processor.currentPlayer, 1);
    auto& view = *processor.playingThumbnails[1];

    view.prepareDragCopy();
    const auto first = view.getDragFile();
    ASSERT_TRUE (first.existsAsFile());
    view.prepareDragCopy();
    // A second prepare for the unchanged loop returns the same file.
    EXPECT_EQ (view.getDragFile(), first) << "the same loop offers the copy already made";

    // Two loads later the slot holds other audio under the same file name.
    loadInto (processor, loopOf ("b.wav", 0.5f), 1, 120.0);
    loadInto (processor, loopOf ("c.wav", 0.75f), 1, 120.0);
    driver.runBlock();
    ASSERT_EQ (processor.currentPlayer, 1);
    view.prepareDragCopy();
    const auto copy = readAudio (view.getDragFile());
    ASSERT_TRUE (copy.has_value());
    // The value 0.75 shows the copy holds the third loop, not the first one under the same name.
    EXPECT_EQ (copy->audio.getSample (0, 100), 0.75f);
    // Only the new copy remains below root; the earlier copy was removed.
    EXPECT_EQ (filesBelow (root), view.getDragFile().getRelativePathFrom (root)) << "copies never dragged go";

    // A click without a drag leaves nothing in the user's folder.
    test::pressWithoutDrag (view);
    // After a click that does not drag, no copy remains below root.
    EXPECT_EQ (filesBelow (root), "");
}

namespace
{
    /** Whether JUCE has started its window system in this process: it loads the X extension
        libraries then (with or without a display to connect to). */
    bool windowSystemStarted()
    {
        // Reads the process's list of mapped libraries; /proc/self/maps exists only on Linux.
        const auto maps = juce::File ("/proc/self/maps").loadFileAsString();
        return maps.contains ("libXcursor.so") || maps.contains ("libXrandr.so");
    }
}

// A host that loads the plug-in, perhaps only to scan it, pays nothing for the window system:
// JUCE's widgets start it (the X libraries, a connection, a child process asking for the
// desktop's scale) as they are built, so the dialog block the processor keeps builds its widgets
// for an editor. Run in a fresh process, where nothing else has started the window system yet.
TEST (WindowSystem, staysUnstartedThroughAWholeLifeWithoutAnEditor)
{
    // The threadsafe style re-runs the test binary for the child, so the child is a fresh process
    // in which no earlier test has started the window system.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // The child exits with 2 if the window system was already running, 1 if the processor's life
    // started it, and 0 otherwise. std::_Exit skips static destructors and exit handlers, so they
    // cannot change the result.
    EXPECT_EXIT (
        {
            const bool startedBefore = windowSystemStarted();
            {
                P processor (true);
                processor.prepareToPlay (48000.0, 512);
                juce::AudioBuffer<float> buffer (2, 512);
                buffer.clear();
                juce::MidiBuffer midi;
                processor.processBlock (buffer, midi);
                juce::MemoryBlock state;
                processor.getStateInformation (state);
                processor.releaseResources();
            }

            std::_Exit (startedBefore ? 2 : windowSystemStarted() ? 1 : 0);
        },
        ::testing::ExitedWithCode (0), "");
}

} // namespace tessaroon
