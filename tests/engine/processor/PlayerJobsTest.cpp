/*
 * Tests the player's jobs: saving the playing loop into tempo folders, clearing the player, and
 * handing a recorded take to the player. Each test sets or triggers a parameter and then drains
 * the queued jobs with drainJobs before checking files, status text and player fields. Tests that
 * need audio blocks use a BlockDriver, because a pending player switch or a deferred clear only
 * takes effect on a later block. Saving paths are fixed under <Documents>, so each Saving deletes
 * "out" first and each case starts from a missing output folder.
 */
#include "FileSizeLimit.h"
#include "LoopFixtures.h"

#include <gtest/gtest.h>

using namespace tessaroon::test;

namespace tessaroon
{

using P = MyPluginProcessor;

namespace
{
    /** A processor prepared at 44.1 kHz whose output goes to <Documents>/out/new (not there yet),
        in tempo folders. */
    struct Saving
    {
        // num becomes timeSigNum; the output folder, tempo folders and numerator are all set
        // before latchSettings, and latchSettings is called before prepareToPlay.
        explicit Saving (int num = 4)
        {
            // Without this, a file left by the previous case at the same path would change the
            // name or size the save produces.
            documents ("out").deleteRecursively(); // from an earlier case of the same test
            processor.outputFolder = documents ("out/new").getFullPathName();
            processor.bpmFolderOn = true;
            processor.timeSigNum = num;
            processor.latchSettings();
            processor.prepareToPlay (44100.0, 512);
        }

        // Every call writes to the same music/loop.wav, so a second call replaces the first
        // source; each sample of both channels is value.
        juce::File loadLoop (int frames, int bars, float value = 0.25f)
        {
            const auto file = writeAudio (documents ("music/loop.wav"), makeAudio (2, frames, [=] (int) { return value; }), 44100.0);
            loadInto (processor, file, bars);
            return file;
        }

        // Returns -1 when the file is missing or unreadable, so a test can assert that a name was
        // never written.
        int framesOf (const juce::File& file) const
        {
            const auto audio = readAudio (file);
            return audio ? audio->audio.getNumSamples() : -1;
        }

        P processor { true };
    };

    // Puts a constant stereo file where describeTake says recorder's take lives, without recording
    // anything.
    void writeTake (P& processor, int recorder, int frames, float value)
    {
        writeAudio (processor.describeTake (recorder).file, makeAudio (2, frames, [=] (int) { return value; }), 44100.0);
    }
}

// 200000 frames loaded as 2 bars at 120 bpm are cut to exactly two bars: in 4/4 that is 2 × 4 ×
// 22050 = 176400 frames, in 3/4 2 × 3 × 22050 = 132300. The saved name carries the bars in
// parentheses and the tempo, and the player is renamed after the saved file.
TEST (PlayerJobs, playSaveWritesTheLoopCutToItsBars)
{
    struct Case
    {
        int num;
        int frames;
    };

    // Only the numerator changes between cases; the loaded file is the same.
    for (const auto& c : { Case { 4, 176400 }, Case { 3, 132300 } })
    {
        Saving s (c.num);
        s.loadLoop (200000, 2);
        trigger (s.processor, P::playSaveIndex);
        ASSERT_TRUE (drainJobs (s.processor));

        const auto saved = documents ("out/new/120/loop(2)-120.wav");
        EXPECT_EQ (s.framesOf (saved), c.frames) << c.num;
        EXPECT_EQ (s.processor.getPlayerFileName(), saved.getFullPathName()) << c.num;
    }
}

// A 300000-frame file already holds the plain name. With overwrite it is replaced by the
// 176400-frame save; without it, it stays and the save takes the numbered name loop002(2)-120.wav,
// which framesOf reports as -1 in the overwrite case.
TEST (PlayerJobs, playSaveOverAnExistingNameReplacesOrNumbers)
{
    for (const bool overwrite : { true, false })
    {
        Saving s;
        set (s.processor, P::overwriteIndex, overwrite);
        const auto plain = documents ("out/new/120/loop(2)-120.wav");
        writeAudio (plain, makeAudio (2, 300000, ramp), 44100.0);

        s.loadLoop (200000, 2);
        trigger (s.processor, P::playSaveIndex);
        ASSERT_TRUE (drainJobs (s.processor));

        // Replaced by a valid file of the new length, not appended to.
        EXPECT_EQ (s.framesOf (plain), overwrite ? 176400 : 300000) << overwrite;
        EXPECT_EQ (s.framesOf (documents ("out/new/120/loop002(2)-120.wav")), overwrite ? -1 : 176400) << overwrite;
    }
}

// A plain file at "out" makes creating out/new/120 fail, and the status names that folder and the
// system's error text; the blocking file is left in place.
TEST (PlayerJobs, aLoopThatCannotBeSavedSaysWhyInTheStatus)
{
    Saving s;
    // A plain file where the output folder should be: nothing can be made inside it.
    ASSERT_TRUE (documents ("out").replaceWithText ("not a folder"));
    s.loadLoop (200000, 2);
    trigger (s.processor, P::playSaveIndex);
    ASSERT_TRUE (drainJobs (s.processor));

    EXPECT_TRUE (s.processor.getStatusText().startsWith ("Audio not saved to ")) << s.processor.getStatusText();
    EXPECT_TRUE (s.processor.getStatusText().contains ("its folder " + documents ("out/new/120").getFullPathName()
                                                       + " cannot be made: File exists"));
    EXPECT_TRUE (documents ("out").existsAsFile());
}

// Each cut from cutsOf sets a file-size limit somewhere between the header and the whole file. A
// save that fits leaves a file of exactly total bytes that is named by the player; any shorter
// limit must leave no files under "out", a status ending in fileTooLarge, and a player name that
// is not the saved path.
TEST (PlayerJobs, aLoopSaveCutShortByAFullDiskLeavesNoFileAndSaysWhy)
{
    // The loop is saved as it was loaded: 32-bit float, two bars of two channels at 44.1 kHz.
    // Nothing runs before the children: a process with threads of its own would fork badly.
    const auto saved = documents ("out/new/120/loop(2)-120.wav");
    const auto header = wavHeaderBytes (2, 32, 44100.0);
    // The data size is 176400 frames × 2 channels × 4 bytes = 1411200 bytes, plus the header.
    const auto total = header + 176400 * 2 * 4;

    for (const auto& cut : cutsOf (header, total))
    {
        const auto ended = runInChildProcess ([&]
        {
            Saving s;
            s.loadLoop (200000, 2);
            limitFileSize (cut.limit);
            trigger (s.processor, P::playSaveIndex);
            ASSERT_TRUE (drainJobs (s.processor));

            if (cut.fits)
            {
                EXPECT_EQ (saved.getSize(), total);
                EXPECT_EQ (s.framesOf (saved), 176400);
                EXPECT_EQ (s.processor.getPlayerFileName(), saved.getFullPathName());
                return;
            }

            EXPECT_EQ (filesBelow (documents ("out")), "") << "no damaged file, no claimed name";
            const auto status = s.processor.getStatusText();
            EXPECT_TRUE (status.startsWith ("Audio not saved to " + saved.getFullPathName() + ": ")) << status;
            EXPECT_TRUE (status.endsWith (fileTooLarge)) << status;
            EXPECT_NE (s.processor.getPlayerFileName(), saved.getFullPathName()) << "not named after a file it is not in";
        });
        // A nonzero result from the child is reported together with cut.where, which names the
        // cut.
        EXPECT_EQ (ended, 0) << cut.where;
    }
}

// With no loop loaded, the save creates no tempo folder and the player name stays empty.
TEST (PlayerJobs, playSaveWithAnEmptyPlayerWritesNothing)
{
    Saving s;
    trigger (s.processor, P::playSaveIndex);
    ASSERT_TRUE (drainJobs (s.processor));

    EXPECT_FALSE (documents ("out/new/120").exists());
    EXPECT_EQ (s.processor.getPlayerFileName(), juce::String());
}

// While running, the save request stays set in rec1Save after the jobs drain, and nothing is
// written yet: not even out/new exists.
TEST (PlayerJobs, rec1SaveWhileRunningWaitsForTheTake)
{
    Saving s;
    s.processor.running = true;
    writeTake (s.processor, 0, 1000, 0.1f);
    s.processor.getParam (P::rec1SaveIndex)->setValueFromVar (true, nullptr, false, PluginParameters::ChangeSource::userInterface);
    ASSERT_TRUE (drainJobs (s.processor));

    EXPECT_TRUE (s.processor.rec1Save);
    EXPECT_FALSE (documents ("out/new").exists());
}

// After two loads, undoIndex 0 shows that the first loop went into the history. Clearing switches
// to the other slot, leaves it empty, deletes the old slot's file, and empties the undo folder
// while keeping it; the bars reset to 1.
TEST (PlayerJobs, clearPlayerWhileStoppedEmptiesThePlayerAndItsHistory)
{
    Saving s;
    s.loadLoop (88200, 2, 0.1f);
    s.loadLoop (88200, 3, 0.2f);
    ASSERT_EQ (s.processor.undoHistory.undoIndex, 0);
    const int before = s.processor.currentPlayer;

    trigger (s.processor, P::clearPlayerIndex);
    ASSERT_TRUE (drainJobs (s.processor));

    auto& p = s.processor;
    EXPECT_NE (p.currentPlayer, before);
    EXPECT_EQ (p.loopPlayback.getPlayer (p.currentPlayer), nullptr);
    EXPECT_FALSE (p.playerFile (before).existsAsFile()) << "the old playing.wav is deleted";
    EXPECT_EQ (p.undoFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (p.undoFolder().isDirectory());
    EXPECT_EQ (p.undoHistory.undoIndex, -1);
    EXPECT_EQ (p.playBars, 1);
    EXPECT_EQ (p.loopBars, 1);
    EXPECT_EQ (p.getPlayerFileName(), juce::String());
}

// Each 88200-frame loop is one bar. Clearing while playing leaves clearPlayerPending set only with
// autoLoad. Samples continue to 44100 + 44100 = 88200, the loop's end, and then fall silent.
// Afterwards, the undo file at the final undoIndex (1 with autoLoad, otherwise 0) holds the
// cleared 0.2 loop.
TEST (PlayerJobs, clearPlayerWhilePlayingKeepsTheClearedLoopAsTheOnlyUndo)
{
    for (const bool autoLoad : { false, true })
    {
        P processor (true);
        BlockDriver driver (processor, 44100.0, 441);
        processor.autoLoad = autoLoad;

        for (const float value : { 0.1f, 0.2f })
            loadInto (processor, writeAudio (documents ("music/l.wav"), makeAudio (2, 88200, [=] (int) { return value; }), 44100.0), 1);

        ASSERT_EQ (processor.undoHistory.undoIndex, 0);
        driver.head.play (0.0);
        collectLoop (driver, processor, 44100);

        trigger (processor, P::clearPlayerIndex);
        ASSERT_TRUE (drainJobs (processor));
        EXPECT_EQ (processor.clearPlayerPending.load(), autoLoad);

        // The loop plays to the boundary, then nothing.
        const auto played = collectLoop (driver, processor, 44100 + 441);
        EXPECT_EQ (played[100], 0.2f) << autoLoad;
        EXPECT_EQ (played[44100], 0.0f) << autoLoad;
        EXPECT_EQ (processor.loopPlayback.getPlayer (processor.currentPlayer), nullptr) << autoLoad;
        ASSERT_TRUE (drainJobs (processor));

        // The job wiped the history first; the deferred clear keeps the history it found.
        EXPECT_EQ (processor.undoHistory.undoIndex, autoLoad ? 1 : 0) << autoLoad;
        const auto kept = readAudio (UndoHistory::undoFile (processor.undoFolder(), processor.undoHistory.undoIndex));
        ASSERT_TRUE (kept.has_value());
        EXPECT_EQ (kept->audio.getSample (0, 5), 0.2f) << autoLoad;
    }
}

// At 88200 frames a bar: 352800 is exactly 4 bars; 352756, 44 frames short, still counts as 4;
// 352977, 777 frames over, counts as 5. The job only sets pendingPlayerIndex to 1; the switch
// happens on the next block and resets it to -2. A take leaves the player name empty, and the slot
// file keeps the take's full length.
TEST (PlayerJobs, aTakeBecomesTheLoopWithBarsFromItsLength)
{
    struct Case
    {
        int frames; // 88200 samples a bar at 120 bpm, 4/4, 44.1 kHz
        int bars;
    };

    for (const auto& c : { Case { 352800, 4 }, Case { 352756, 4 }, Case { 352977, 5 } })
    {
        P processor (true);
        BlockDriver driver (processor, 44100.0, 441);
        recordTake (processor, 1, c.frames, 0.3f);

        processor.loadTakeIntoPlayer (false, 1);
        ASSERT_TRUE (drainJobs (processor));
        EXPECT_EQ (processor.pendingPlayerIndex, 1);

        driver.runBlock();
        EXPECT_EQ (processor.pendingPlayerIndex, -2);
        EXPECT_EQ (processor.currentPlayer, 1);
        EXPECT_EQ (processor.playBars, c.bars) << c.frames;
        EXPECT_EQ (processor.loopBars, c.bars) << c.frames;
        EXPECT_EQ (processor.getPlayerFileName(), juce::String());
        EXPECT_EQ (readAudio (processor.playerFile (1))->audio.getNumSamples(), c.frames);
    }
}

// The take file is replaced by text after recording, so the copy cannot be read. After the block,
// nothing is pending, the current slot has no player, and both the status and the log give the
// reason.
TEST (PlayerJobs, aTakeWhoseCopyCannotBeOpenedIsReportedAndLeavesThePlayerAsItWas)
{
    P processor (true);
    BlockDriver driver (processor, 44100.0, 441);
    recordTake (processor, 1, 88200, 0.3f);
    // The take's file is damaged after it was closed: its copy is no audio.
    ASSERT_TRUE (processor.describeTake (1).file.replaceWithText ("not audio"));

    CapturingLogger logger;
    processor.loadTakeIntoPlayer (false, 1);
    ASSERT_TRUE (drainJobs (processor));
    driver.runBlock();

    EXPECT_EQ (processor.pendingPlayerIndex, -2);
    EXPECT_EQ (processor.loopPlayback.getPlayer (processor.currentPlayer), nullptr);
    EXPECT_TRUE (processor.getStatusText().startsWith ("Take not handed to the player: its copy in the working folder could not be read"))
        << processor.getStatusText();
    EXPECT_TRUE (logger.messages.joinIntoString ("\n").contains ("Player: the take was not handed to the player: "));
}

// The first take is loaded with the tooShort flag, which the player keeps as fromTake. Replacing
// it with take 1 deletes slot 1's file in both cases. Only a player that did not come from a
// too-short take is kept as undo 0; otherwise the history stays at -1 with no undo file.
TEST (PlayerJobs, aTakeWithTooLittleSignalIsDeletedWhenReplaced)
{
    for (const bool tooShort : { true, false })
    {
        P processor (true);
        BlockDriver driver (processor, 44100.0, 441);
        recordTake (processor, 0, 88200, 0.3f);
        recordTake (processor, 1, 88200, 0.4f);

        processor.loadTakeIntoPlayer (tooShort, 0);
        ASSERT_TRUE (drainJobs (processor));
        driver.runBlock();
        ASSERT_EQ (processor.currentPlayer, 1);
        EXPECT_EQ (processor.loopPlayback.getPlayer (1)->fromTake, tooShort);

        processor.loadTakeIntoPlayer (false, 1);
        ASSERT_TRUE (drainJobs (processor));
        driver.runBlock();
        ASSERT_TRUE (drainJobs (processor));

        EXPECT_EQ (processor.currentPlayer, 0);
        EXPECT_FALSE (processor.playerFile (1).existsAsFile());
        EXPECT_EQ (processor.undoHistory.undoIndex, tooShort ? -1 : 0);
        EXPECT_EQ (UndoHistory::undoFile (processor.undoFolder(), 0).existsAsFile(), ! tooShort);
    }
}

// With sync off and bpm -1, a loaded take cannot be measured, so loopLengthNotSet is raised and
// playBars keeps 7. Once sync is on and a stopped block reports 120 bpm, the 352800 frames become
// 352800 / 88200 = 4 bars.
TEST (PlayerJobs, aTakeWithoutATempoGetsItsBarsOnceTheTempoIsKnown)
{
    P processor (true);
    processor.bpmSync = false;
    processor.bpm = -1.0;
    processor.latchSettings();
    processor.playBars = 7;
    BlockDriver driver (processor, 44100.0, 441);
    recordTake (processor, 1, 352800, 0.3f);

    processor.loadTakeIntoPlayer (false, 1);
    ASSERT_TRUE (drainJobs (processor));
    driver.runBlock();
    ASSERT_EQ (processor.currentPlayer, 1);
    EXPECT_TRUE (processor.loopLengthNotSet);
    EXPECT_EQ (processor.playBars, 7);

    // The host's tempo arrives: the loop is measured in bars at it.
    processor.bpmSync = true;
    driver.head.stop (0.0);
    driver.runBlock();
    EXPECT_EQ (processor.currentBpm, 120.0);
    EXPECT_FALSE (processor.loopLengthNotSet);
    EXPECT_EQ (processor.playBars, 4);
}

} // namespace tessaroon
