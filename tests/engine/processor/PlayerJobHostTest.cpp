/*
 * Tests the player's file jobs by running each one against FakeHost, a PlayerJobHost that keeps
 * its files in a scratch folder, answers the jobs' questions from plain fields and records every
 * call a job makes as a line of text. A test sets those fields and writes the source files, runs
 * the job on the test thread, and then compares the recorded calls, in order, with what it
 * expects, together with the files the job left behind. Saves always land at one claimed name, so
 * the frame count read back from that file shows what was written. Each case builds a fresh host,
 * because the scratch folder and the log belong to it.
 */
#include "FileSizeLimit.h"
#include "LoopFixtures.h"

#include <engine/processor/PlayerJobs.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tessaroon::test;

namespace tessaroon
{

namespace
{
    // The rate of the grid and of every file written here; at 120 bpm a beat lasts 0.5 s, so a 4/4
    // bar is 2 s, which is 2 × 8000 = 16000 frames, the value of barLength.
    constexpr double hostRate = 8000.0;
    /** One bar of 4/4 at 120 bpm. */
    constexpr int barLength = 16000;

    /** The engine around the player's jobs, reduced to files in a scratch folder, the values the
        jobs read and a log of what they asked for. */
    struct FakeHost : PlayerJobHost
    {
        // The folder path is the same for every host, so it is wiped first: a case never sees
        // files left by the one before it. The basic formats are registered so that audioFormats()
        // can read and write WAV, and each recorder is pointed at its take's file.
        FakeHost()
        {
            folder.deleteRecursively();
            folder.createDirectory();
            formats.registerBasicFormats();

            for (size_t r = 0; r < recorders.size(); ++r)
                recorders[r].setFile (takes[r].file);
        }

        // Every path the host hands out (player files, the undo folder, the claimed save) is built
        // through this, so it all stays inside the scratch folder.
        juce::File file (const juce::String& path) const { return folder.getChildFile (path); }

        /** The copy of take `generation` of recorder r into the player, held for it as the audio
            thread holds it when it asks for the copy. */
        CopyFileUpdateThumb* handOver (int r, AudioRecorder::Generation generation)
        {
            // The generation is held for the hand-over before the job is made, in the same order
            // the audio thread uses when it asks for the copy.
            recorders[static_cast<size_t> (r)].hold (generation, AudioRecorder::Holder::handOver);
            return new CopyFileUpdateThumb (*this, r, generation, true);
        }
        // Stored as std::string so that EXPECT_EQ against a Calls list prints both sides readably
        // when they differ.
        void log (const juce::String& call) { calls.push_back (call.toStdString()); }

        // These getters hand back the fields below unchanged, so a test steers a job only by
        // setting those fields before running it.
        juce::CriticalSection& slotLock() noexcept override { return lock; }
        juce::CriticalSection& stateChangeLock() noexcept override { return stateLock; }
        UndoHistory& replacedLoops() noexcept override { return history; }
        bool isRunning() const noexcept override { return running; }
        int currentSlot() const noexcept override { return slot; }
        TempoGrid loopGrid() const noexcept override { return grid; }
        double loopBpm() const noexcept override { return grid.bpm; }
        int currentLoopBars() const noexcept override { return loopBars; }
        LoopStamp loopStamp() const noexcept override { return stamp; }
        std::atomic<int>& pendingLoadCount() noexcept override { return pendingLoads; }

        // The log keeps the arguments in order; for example, LoadFile (h, a.wav, 1, -2.0) is
        // recorded as "load a.wav 1 -1 -2", which shows that the job passes -1 for the bars.
        void loadIntoPlayer (const juce::File& f, int undoable, int bars, double bpm, LoopStamp) override
        {
            log ("load " + f.getFileName() + " " + juce::String (undoable) + " " + juce::String (bars) + " " + juce::String (bpm));
        }
        void resamplePlayers() override { log ("resample"); }
        void copyTakeIntoPlayer (const juce::File& take, bool tooShort, LoopStamp) override
        {
            log ("copy " + take.getFileName() + (tooShort ? " short" : ""));
        }
        // Returns takeClosed, so a test can make a take that never closes; the cases that do so
        // expect nothing logged after the wait.
        bool waitForTake (int r, juce::int64 generation) override
        {
            log ("wait " + juce::String (r) + " " + juce::String (generation));
            return takeClosed;
        }
        void keepReplacedLoops() override { log ("keep"); }
        void loadFromHistory (int n, int position, LoopStamp) override
        {
            log ("load undo" + juce::String (n) + " at " + juce::String (position));
        }
        void playStepNow (int direction, LoopStamp) override { log ("step " + juce::String (direction)); }
        void latchNamingSettings() override { log ("latch naming"); }
        void updateOutputFile() override { log ("output name"); }
        void reloadPlayerFromState() override { log ("reload"); }

        void enterLockForSlotChange() override { lock.enter(); }
        bool slotHasPlayer (int s) const noexcept override { return hasPlayer[static_cast<size_t> (s)]; }
        bool loopWaits() const noexcept override { return waiting; }
        void withdrawWaitingLoop (Withdrawn how) override
        {
            log (how == Withdrawn::keptForRedo ? "withdraw for redo" : "withdraw");
        }
        juce::File playerFile (int s) const override { return file ("player" + juce::String (s) + ".wav"); }
        juce::File undoFolder() const override { return file ("undos"); }
        void beginSlotChange() override { log ("begin"); }
        // Marks the slot as having no player and returns its file without deleting it, so when the
        // clear test finds player0.wav gone, that comes from the job's handling of the returned
        // file.
        juce::File emptyIdleSlot (int s, LoopStamp) override
        {
            log ("empty " + juce::String (s));
            hasPlayer[static_cast<size_t> (s)] = false;
            return playerFile (s);
        }
        void setSwitchPending (bool pending) noexcept override { switchPending = pending; }
        void makeCurrent (int s) noexcept override { slot = s; }
        // Unlike emptyIdleSlot, this one deletes the file, which is how the stopped case of the
        // clear test sees player1.wav disappear.
        void discardSlotFile (int s) override
        {
            log ("discard " + juce::String (s));
            playerFile (s).deleteFile();
        }
        void loopCleared() override { log ("cleared"); }

        juce::AudioFormatManager& audioFormats() noexcept override { return formats; }
        // Has two modes. When descriptors are used up it calls the real claimOutputFile, so the
        // failure comes from the real naming code. Otherwise it creates the fixed name and reports
        // Made::nothing for an overwrite, since that file belongs to the user, and Made::emptyFile
        // for a numbered name. The give-back cases depend on that difference.
        OutputClaim claimSaveFile (int bars, double bpm, bool overwriteExisting) override
        {
            log ("claim " + juce::String (bars) + " " + juce::String (bpm) + (overwriteExisting ? " overwrite" : ""));

            if (descriptorsRunOutAtClaim)
            {
                // The engine's claim, while the process has no descriptor left; they come back
                // for the write, as when another thread closes its files.
                const DescriptorsUsedUp usedUp;
                return claimOutputFile (claimed.getParentDirectory(), "saved", ".wav", Numbering::plainThenFrom002, overwriteExisting);
            }

            claimed.create(); // claiming makes the name exist, as the engine's naming does
            // This works as an exclusive or: with the toggle flag set, overwrite flips at the
            // moment of the claim. For example, a numbered claim (false) becomes true afterwards,
            // yet the test still expects the empty file to be given back, because the claim itself
            // was numbered.
            overwrite = overwrite != toggleOverwriteAtClaim; // automation moving the toggle meanwhile
            return { juce::Result::ok(), claimed, overwriteExisting ? OutputClaim::Made::nothing : OutputClaim::Made::emptyFile };
        }
        bool overwritesOutput() const noexcept override { return overwrite; }
        // A take is described only while takes are kept and the generation matches. A generation
        // of 0, as in the "no take recorded" case, matches neither 6 nor 7 and yields nullopt.
        std::optional<TakeDescription> describeTake (int r, juce::int64 generation) const override
        {
            const auto& take = takes[static_cast<size_t> (r)];
            return takesKept && take.generation == generation ? std::optional<TakeDescription> (take) : std::nullopt;
        }
        // Masking with 1 maps any recorder index onto one of the two recorders.
        AudioRecorder& takeRecorder (int r) noexcept override { return recorders[static_cast<size_t> (r & 1)]; }
        void loopSavedAs (const juce::File& f, LoopStamp) override { log ("saved as " + f.getFileName()); }
        void takeSaveDone (TakeToSave which) override { log (which == TakeToSave::current ? "done current" : "done previous"); }
        void saveFailed (const juce::String& message) override { log ("failed: " + message); }
        void reportSave (const juce::String& message) override { log ("report: " + message); }

        const juce::File folder = documents ("jobs");
        juce::CriticalSection lock;
        juce::CriticalSection stateLock;
        UndoHistory history;
        juce::AudioFormatManager formats;
        std::atomic<int> pendingLoads { 0 };
        std::vector<std::string> calls;

        // 4/4 at 120 bpm and hostRate gives bars of barLength frames; with loopBars 2, a loop save
        // is claimed as "claim 2 120".
        TempoGrid grid { 4, 4, 120.0, hostRate };
        LoopStamp stamp = 1;
        bool running = false;
        int slot = 0;
        int loopBars = 2;
        bool switchPending = false;
        bool waiting = false;
        std::array<bool, 2> hasPlayer { true, true };
        // Every save, whether of the loop or of a take, is claimed at this one name, so the tests
        // read it back to count the frames saved.
        juce::File claimed = file ("out/saved.wav");
        bool overwrite = false;
        bool toggleOverwriteAtClaim = false;
        bool descriptorsRunOutAtClaim = false; // for a child process only
        std::array<AudioRecorder, 2> recorders;
        // The fields are in the order file, bars, bpm, generation: recorder 0's take is generation
        // 6 with 3 bars at 90 bpm, and recorder 1's is generation 7 with 5 bars at 100 bpm. That
        // is why the take saves log "wait 0 6" and "claim 3 90".
        std::array<TakeDescription, 2> takes { TakeDescription { file ("rec0.wav"), 3, 90.0, 6 },
                                               TakeDescription { file ("rec1.wav"), 5, 100.0, 7 } };
        bool takeClosed = true;
        bool takesKept = true;
    };

    // Writes a stereo ramp of the given length at hostRate.
    juce::File writeFrames (const juce::File& file, int frames)
    {
        return writeAudio (file, makeAudio (2, frames, ramp), hostRate);
    }

    // Returns -1 when the file is missing or cannot be read, and the take cases use -1 to mean
    // that no file was saved.
    int framesOf (const juce::File& file)
    {
        const auto audio = readAudio (file);
        return audio ? audio->audio.getNumSamples() : -1;
    }

    using Calls = std::vector<std::string>;

    // runJob is called straight on the test thread, so every host call has happened, and been
    // logged, by the time this returns.
    void run (PlayerJob& job) { job.runJob(); }
}

TEST (PlayerJobHost, savePlayerWritesTheCurrentSlotCutToTheLoopBars)
{
    struct Case
    {
        const char* name;
        int slot;
        int sourceFrames;
        int loopBars;
        bool tempoKnown;
        int savedFrames;
    };

    // Worked numbers: 3 bars of source with 2 loop bars save 32000 frames. A source of 16005
    // frames is shorter than two bars and is saved as it is. With bpm -1 the whole 48007 frames
    // are saved, and the claim logs -1 as the tempo.
    const Case cases[] {
        { "cut to two bars", 0, 3 * barLength, 2, true, 2 * barLength },
        { "from slot 1", 1, 3 * barLength, 1, true, barLength },
        { "shorter than its bars", 0, barLength + 5, 2, true, barLength + 5 },
        { "no tempo: whole", 0, 3 * barLength + 7, 2, false, 3 * barLength + 7 },
    };

    for (const auto& c : cases)
    {
        FakeHost host;
        host.slot = c.slot;
        host.loopBars = c.loopBars;
        host.file ("out").createDirectory();

        if (! c.tempoKnown)
            host.grid.bpm = -1.0;

        writeFrames (host.playerFile (c.slot), c.sourceFrames);
        // A save taken from the wrong slot would read back as 10 frames instead of c.savedFrames.
        writeFrames (host.playerFile (1 - c.slot), 10); // never the one saved

        SavePlayer job (host);
        run (job);

        EXPECT_EQ (framesOf (host.claimed), c.savedFrames) << c.name;
        const auto claim = ("claim " + juce::String (c.loopBars) + " " + juce::String (host.grid.bpm)).toStdString();
        const auto report = ("report: Loop saved as " + host.claimed.getFullPathName()).toStdString();
        // Naming is latched before the claim, the report and "saved as" follow, and the shown
        // output name is refreshed last.
        EXPECT_EQ (host.calls, (Calls { "latch naming", claim, report, "saved as saved.wav", "output name" })) << c.name;
    }
}

TEST (PlayerJobHost, savePlayerWithoutAPlayerClaimsNoNameAndSaysSo)
{
    FakeHost host;
    // Slot 0 is current but has no player, so the job must not claim a name even though
    // player0.wav exists; the test expects no naming latch at all.
    host.hasPlayer = { false, true };
    writeFrames (host.playerFile (0), barLength); // a file left behind is no loop

    SavePlayer job (host);
    run (job);

    EXPECT_EQ (host.calls, Calls { "report: Nothing to save: the player is empty" });
    EXPECT_FALSE (host.claimed.exists());
}

TEST (PlayerJobHost, aSaveWithNothingToWriteGivesItsNameBackAndSaysSoAndOneThatFailsSaysWhy)
{
    struct Case
    {
        const char* name;
        bool sourceExists;
        bool folderIsAFile;
        bool overwrite;
        bool toggledAtClaim;
        bool claimedLeft;
        const char* report;
    };

    const Case cases[] {
        // A numbered name claimed for nothing is given back; an overwritten one belongs to the user,
        // whatever the overwrite toggle says by the time the save gives up.
        { "no source, numbered", false, false, false, false, false, nullptr },
        { "no source, overwrite", false, false, true, false, true, nullptr },
        { "no source, numbered, overwrite turned on meanwhile", false, false, false, true, false, nullptr },
        { "no source, overwrite turned off meanwhile", false, false, true, true, true, nullptr },
        { "folder cannot be made", true, true, false, false, false, "cannot be made: File exists" },
    };

    for (const auto& c : cases)
    {
        FakeHost host;
        host.overwrite = c.overwrite;
        host.toggleOverwriteAtClaim = c.toggledAtClaim;

        // With a plain file at out, the folder cannot be made, and the fake's create() of
        // out/saved.wav fails too, so no claimed file is left in this case.
        if (c.folderIsAFile)
            ASSERT_TRUE (host.file ("out").replaceWithText ("not a folder")) << c.name;
        else
            host.file ("out").createDirectory();

        if (c.sourceExists)
            writeFrames (host.playerFile (0), barLength);

        SavePlayer job (host);
        run (job);

        EXPECT_EQ (host.claimed.existsAsFile(), c.claimedLeft) << c.name;
        // The claim logs "overwrite" only when the toggle was on before the claim; a toggle
        // flipped at the claim leaves this line unchanged.
        Calls expected { "latch naming", c.overwrite ? "claim 2 120 overwrite" : "claim 2 120" };

        if (c.report != nullptr)
            expected.push_back (("failed: not saved to " + host.claimed.getFullPathName() + ": its folder "
                                 + host.claimed.getParentDirectory().getFullPathName() + " " + c.report).toStdString());
        else
            expected.push_back ("report: Nothing to save: the loop holds no audio");

        expected.push_back ("output name");
        EXPECT_EQ (host.calls, expected) << c.name;
    }
}

TEST (PlayerJobHost, aSaveWhoseNameCannotBeClaimedSaysWhyAndLeavesTheEarlierFileOfThatName)
{
    // Out of file descriptors, creating a name fails before the name is looked at: the earlier
    // save that holds the name must not come back as claimed, to be written over.
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<PlayerJob> (FakeHost&)> make;
        Calls before;  ///< the calls before the report
        Calls after;   ///< and after it
    };

    const Case cases[] {
        { "loop", [] (FakeHost& h) { return std::make_unique<SavePlayer> (h); }, { "latch naming", "claim 2 120" }, { "output name" } },
        { "current take", [] (FakeHost& h) { return std::make_unique<SaveBuffer1> (h, 0, 6, false); }, { "wait 0 6", "claim 3 90" },
          { "output name", "done current" } },
        { "previous take", [] (FakeHost& h) { return std::make_unique<SaveBuffer2> (h, 1, 7, false); }, { "wait 1 7", "claim 5 100" },
          { "output name", "done previous" } },
    };

    for (const auto& c : cases)
    {
        // Each case runs in a child process, because the fake's claim uses up file descriptors for
        // the whole process while it runs.
        const auto ended = runInChildProcess ([&c]
        {
            FakeHost host;
            writeFrames (host.playerFile (0), barLength);

            for (const auto& take : host.takes)
                writeFrames (take.file, barLength);

            // An earlier save of 100 frames already holds the name; its bytes are kept so the test
            // can show that the failed save did not touch them.
            writeFrames (host.claimed, 100);
            juce::MemoryBlock before;
            ASSERT_TRUE (host.claimed.loadFileAsData (before));

            host.descriptorsRunOutAtClaim = true;
            const auto job = c.make (host);
            run (*job);

            auto expected = c.before;
            expected.push_back (("failed: not saved to " + host.claimed.getFullPathName()
                                 + ": the name cannot be claimed: Too many open files").toStdString());
            expected.insert (expected.end(), c.after.begin(), c.after.end());
            EXPECT_EQ (host.calls, expected);
            juce::MemoryBlock after;
            ASSERT_TRUE (host.claimed.loadFileAsData (after));
            EXPECT_TRUE (after == before) << "the earlier save was written over";
            // Besides the earlier file being unchanged, nothing else, such as a numbered sibling,
            // may appear in the folder.
            EXPECT_EQ (filesBelow (host.file ("out")), "saved.wav");
        });
        EXPECT_EQ (ended, 0) << c.name;
    }
}

TEST (PlayerJobHost, aTakeSaveSavesTheTakeItWasAskedForWholeUnderItsOwnBarsAndTempoOnceClosed)
{
    struct Case
    {
        const char* name;
        bool previous;
        int recorder;
        AudioRecorder::Generation take;
        bool closes;
        bool kept;
        Calls calls;     ///< before "output name" and the end of the request
        int savedFrames; ///< -1: no file
    };

    // Recorder 0's take 6 has 3 bars at 90 bpm, recorder 1's take 7 5 bars at 100 bpm; both files
    // hold six bars of the working grid, which names and cuts nothing.
    const Case cases[] {
        { "current, recorder 0", false, 0, 6, true, true, { "wait 0 6", "claim 3 90", "saved" }, 6 * barLength },
        { "current, recorder 1", false, 1, 7, true, true, { "wait 1 7", "claim 5 100", "saved" }, 6 * barLength },
        { "previous, recorder 0", true, 0, 6, true, true, { "wait 0 6", "claim 3 90", "saved" }, 6 * barLength },
        { "a take that never closes", false, 0, 6, false, true,
          { "wait 0 6", "report: Take not saved: its recording could not be closed or written" }, -1 },
        { "a take no longer kept", true, 1, 7, true, false, { "wait 1 7", "report: Take not saved: it is no longer kept" }, -1 },
        { "no take recorded", false, 0, 0, true, true, { "report: Nothing to save: no take has been recorded" }, -1 },
    };

    for (const auto& c : cases)
    {
        FakeHost host;
        host.takeClosed = c.closes;
        host.takesKept = c.kept;
        host.file ("out").createDirectory();
        // 240 bpm differs from every take's own tempo, so a save named or cut by the working grid
        // would show up in the claim or in the frame count.
        host.grid.bpm = 240.0;

        for (const auto& take : host.takes)
            writeFrames (take.file, 6 * barLength);

        std::unique_ptr<PlayerJob> job;

        if (c.previous)
            job = std::make_unique<SaveBuffer2> (host, c.recorder, c.take, false);
        else
            job = std::make_unique<SaveBuffer1> (host, c.recorder, c.take, false);

        run (*job);

        EXPECT_EQ (framesOf (host.claimed), c.savedFrames) << c.name;
        auto expected = c.calls;

        // The cases cannot hold the report's full path, so the "saved" placeholder is turned into
        // the report here.
        if (! expected.empty() && expected.back() == "saved")
            expected.back() = ("report: Take saved as " + host.claimed.getFullPathName()).toStdString();

        expected.push_back ("output name");
        expected.push_back (c.previous ? "done previous" : "done current");
        EXPECT_EQ (host.calls, expected) << c.name;
    }
}

TEST (PlayerJobHost, aTakeSaveThatFindsNoTakeSaysSoAndStillEndsItsRequest)
{
    FakeHost host;
    // No take file is written, so the claim happens and then finds no audio; the name must then be
    // given back, which is what the check on claimed shows.
    host.file ("out").createDirectory();

    SaveBuffer2 job (host, 1, 7, false);
    run (job);

    EXPECT_FALSE (host.claimed.exists()) << "no empty file under an output name";
    EXPECT_EQ (host.calls, (Calls { "wait 1 7", "claim 5 100", "report: Nothing to save: the take holds no audio", "output name",
                                    "done previous" }));
}

TEST (PlayerJobHost, clearPlayerEmptiesTheIdleSlotAndTheHistory)
{
    for (const bool running : { false, true })
    {
        FakeHost host;
        host.running = running;
        host.slot = 1;
        writeFrames (host.playerFile (0), 10);
        writeFrames (host.playerFile (1), 10);
        // An undo file at index 0 lets the test see the history emptied: the file is gone, the
        // folder stays and undoIndex falls to -1.
        writeFrames (UndoHistory::undoFile (host.undoFolder(), 0), 10);
        host.history.undoIndex = 0;

        ClearPlayer job (host);
        run (job);

        EXPECT_FALSE (host.playerFile (0).exists()) << running;
        EXPECT_FALSE (UndoHistory::undoFile (host.undoFolder(), 0).exists()) << running;
        EXPECT_TRUE (host.undoFolder().isDirectory()) << running;
        EXPECT_EQ (host.history.undoIndex.load(), -1) << running;

        // Slot 1 is current, so slot 0 is the idle one; this shows which of them the job empties
        // and which it only discards when stopped.
        if (running)
        {
            // The audio thread switches to the empty slot at the loop boundary.
            EXPECT_EQ (host.calls, (Calls { "begin", "empty 0", "cleared" }));
            EXPECT_TRUE (host.switchPending);
            EXPECT_EQ (host.slot, 1);
            EXPECT_TRUE (host.playerFile (1).exists()) << "the playing loop stays until the switch";
        }
        else
        {
            EXPECT_EQ (host.calls, (Calls { "begin", "empty 0", "cleared", "discard 1" }));
            EXPECT_FALSE (host.switchPending);
            EXPECT_EQ (host.slot, 0);
            EXPECT_FALSE (host.playerFile (1).exists());
        }
    }
}

TEST (PlayerJobHost, undoAndRedoStepFromTheLoopThatPlaysOrTheOneThatWaits)
{
    struct Case
    {
        const char* name;
        bool redo;
        int undoIndex;
        int newestIndex;
        int pendingUndoIndex; ///< with a loop waiting: -2 a load, else an undo or redo's loop
        bool waiting;
        bool busy;
        const char* action; ///< nullptr: nothing happens
    };

    // Undo files 0 to 3 and 49 exist.
    const Case cases[] {
        { "undo", false, 2, 3, -2, false, false, "load undo2 at 1" },
        { "undo from a waiting undo's loop", false, 1, 3, 3, true, false, "load undo3 at 2" },
        { "undo from a full history", false, 49, 49, -2, false, false, "load undo49 at 48" },
        { "undo at the start", false, -1, 3, -2, false, false, nullptr },
        { "undo from a waiting loop loaded from the oldest place", false, 2, 3, -1, true, false, nullptr },
        { "undo while a load waits for the boundary", false, 2, 3, -2, true, false, "withdraw for redo" },
        { "undo while a file job runs", false, 2, 3, -2, false, true, nullptr },
        { "redo", true, 0, 3, -2, false, false, "load undo2 at 1" },
        { "redo from the start", true, -1, 3, -2, false, false, "load undo1 at 0" },
        { "redo from a waiting undo's loop", true, 3, 3, 0, true, false, "load undo2 at 1" },
        { "redo from a waiting undo's loop to the loop that plays", true, 2, 3, 1, true, false, "withdraw" },
        { "redo while a load waits for the boundary", true, 0, 3, -2, true, false, nullptr },
        { "redo past the last file", true, 2, 49, -2, false, false, nullptr },
        { "redo past the newest loop of the history", true, 0, 1, -2, false, false, nullptr },
        { "redo at the history's end", true, 48, 49, -2, false, false, nullptr },
        { "redo while a file job runs", true, 0, 3, -2, false, true, nullptr },
    };

    for (const auto& c : cases)
    {
        FakeHost host;

        // Files 4 to 48 are absent on purpose. For example, a redo from index 2 would need file 4,
        // which is missing, so that case expects nothing.
        for (const int n : { 0, 1, 2, 3, 49 })
            writeFrames (UndoHistory::undoFile (host.undoFolder(), n), 10);

        // Worked cases: with undoIndex 2, an undo loads file 2 at position 1. With undoIndex 0, a
        // redo loads file 2 at position 1. With a waiting undo's loop at pendingUndoIndex 3, an
        // undo steps from 3 instead, loading file 3 at position 2.
        host.history.undoIndex = c.undoIndex;
        host.history.newestIndex = c.newestIndex;
        host.history.pendingUndoIndex = c.pendingUndoIndex;
        host.history.fileJobBusy = c.busy;
        host.waiting = c.waiting;

        std::unique_ptr<PlayerJob> job;

        if (c.redo)
            job = std::make_unique<RedoPlayer> (host);
        else
            job = std::make_unique<UndoPlayer> (host);

        run (*job);

        // The replaced loops go into the history before its position is read.
        Calls expected;

        // While a file job is busy, the test expects nothing logged at all, not even the keep.
        if (! c.busy)
            expected.push_back ("keep");

        if (c.action != nullptr)
            expected.push_back (c.action);

        EXPECT_EQ (host.calls, expected) << c.name;
    }
}

TEST (PlayerJobHost, eachJobRunsItsWorkAndLoadsCountThemselvesWhileTheyExist)
{
    struct Case
    {
        const char* name;
        std::function<PlayerJob* (FakeHost&)> make;
        Calls calls;
        bool counted;
    };

    // In the counted cases (the loads, the resample and the reload), the job adds one to
    // pendingLoads when it is made and takes it off when it is destroyed, whether or not it ran or
    // found its take.
    const Case cases[] {
        { "LoadFile", [] (FakeHost& h) { return new LoadFile (h, h.file ("a.wav"), 1, -2.0); }, { "load a.wav 1 -1 -2" }, true },
        { "LoadFile of a take", [] (FakeHost& h) { return new LoadFile (h, 0, h.takes[0]); },
          { "wait 0 6", "load rec0.wav 1 -1 -1" }, true },
        { "LoadFile of a take never closed", [] (FakeHost& h)
          {
              h.takeClosed = false;
              return new LoadFile (h, 0, h.takes[0]);
          }, { "wait 0 6" }, true },
        { "ResamplePlayers", [] (FakeHost& h) { return new ResamplePlayers (h); }, { "resample" }, true },
        { "ReloadPlayerFromState", [] (FakeHost& h) { return new ReloadPlayerFromState (h); }, { "reload" }, true },
        { "CopyFileUpdateThumb", [] (FakeHost& h) { return h.handOver (1, 7); },
          { "wait 1 7", "copy rec1-7.wav short" }, false },
        { "CopyFileUpdateThumb of a take never closed", [] (FakeHost& h)
          {
              h.takeClosed = false;
              return h.handOver (1, 7);
          }, { "wait 1 7" }, false },
        { "CopyFileUpdateThumb of no take", [] (FakeHost& h) { return new CopyFileUpdateThumb (h, 1, 0, true); }, {}, false },
        { "DeleteFileToUndo", [] (FakeHost& h) { return new DeleteFileToUndo (h); }, { "keep" }, false },
        { "PlayStep", [] (FakeHost& h) { return new PlayStep (h, -1); }, { "step -1" }, false },
        { "RefreshOutputName", [] (FakeHost& h) { return new RefreshOutputName (h, false); }, { "output name" }, false },
        { "RefreshOutputName latching", [] (FakeHost& h) { return new RefreshOutputName (h, true); },
          { "latch naming", "output name" }, false },
    };

    for (const auto& c : cases)
    {
        FakeHost host;
        std::unique_ptr<PlayerJob> job (c.make (host));
        // Checked after construction and before running, so the count reflects the job's
        // existence, not its work.
        EXPECT_EQ (host.pendingLoads.load(), c.counted ? 1 : 0) << c.name;

        // The test expects every job to finish in a single run, including those whose take never
        // closed or that found no take.
        EXPECT_EQ (job->runJob(), juce::ThreadPoolJob::jobHasFinished) << c.name;
        EXPECT_EQ (host.calls, c.calls) << c.name;

        job.reset();
        // Checked after destruction: a counted job must give its count back here, and an uncounted
        // one must never have changed it.
        EXPECT_EQ (host.pendingLoads.load(), 0) << c.name;
    }
}

} // namespace tessaroon
