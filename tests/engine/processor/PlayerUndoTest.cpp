#include "LoopFixtures.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace tessaroon::test;

namespace tessaroon
{

using P = MyPluginProcessor;

namespace
{
    /** A stopped processor whose loops are tiny files told apart by their level. */
    struct History
    {
        History() { processor.prepareToPlay (44100.0, 441); }

        void load (float level, int bars)
        {
            const auto file = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                  .getChildFile ("loops")
                                  .getChildFile ("level" + juce::String (level) + ".wav");
            loadInto (processor, writeAudio (file, makeAudio (1, 441, [=] (int) { return level; }), 44100.0), bars);
        }

        void step (int index)
        {
            trigger (processor, index);
            EXPECT_TRUE (drainJobs (processor));
        }

        static float levelOf (const juce::File& file)
        {
            const auto audio = readAudio (file);
            return audio ? audio->audio.getSample (0, 0) : -1.0f;
        }

        float current() const { return levelOf (processor.playerFile (processor.currentPlayer)); }
        float kept (int slot) const { return levelOf (UndoHistory::undoFile (processor.undoFolder(), slot)); }

        P processor { true };
    };

    constexpr float A = 0.1f, B = 0.2f, C = 0.3f, D = 0.4f;

    /** The level of loop k, by which its audio is told apart. */
    float loopLevel (int k) { return static_cast<float> (k) * 0.01f; }

    /** The level of the takes the input records. */
    constexpr float takeLevel = 0.77f;

    /** A processor at 8 kHz in blocks of 400 whose loops are loop k at loopLevel (k), driven by a
        host that plays at 120 bpm in 4/4: one bar is 16000 samples, 40 blocks. Jobs run to their
        end between blocks. */
    struct RunningHistory
    {
        static constexpr int bar = 16000;

        RunningHistory()
        {
            driver.signal = [] (juce::int64, int) { return takeLevel; };
            set (processor, P::sendToRecIndex, false); // takes hold the input alone
        }

        static juce::File loopFile (int k) { return documents ("loops").getChildFile (juce::String (k) + ".wav"); }

        /** Loads loop k, `bars` bars long, as the editor's Load does: at once while stopped, at
            the loop boundary while playing. */
        void load (int k, int bars = 1)
        {
            loadInto (processor, writeAudio (loopFile (k), makeAudio (1, bars * bar, [k] (int) { return loopLevel (k); }), 8000.0), bars);
        }

        void start()
        {
            driver.head.play (0.0);
            run (0.5);
        }

        /** Plays on for `bars` bars. */
        void run (double bars)
        {
            for (int i = 0; i < juce::roundToInt (bars * 40); ++i)
                driver.runBlock();
        }

        /** Presses a button of the editor; its job runs to its end. */
        void press (int index)
        {
            trigger (processor, index);
            EXPECT_TRUE (drainJobs (processor));
        }

        /** The level the loop plays at in the next block (0: none plays). */
        float plays()
        {
            driver.runBlock();
            return processor.playerBuffer.getSample (0, 200);
        }

        static float levelOf (const juce::File& file)
        {
            const auto audio = readAudio (file);
            return audio ? audio->audio.getSample (0, audio->audio.getNumSamples() / 2) : -1.0f;
        }

        float kept (int n) const { return levelOf (UndoHistory::undoFile (processor.undoFolder(), n)); }
        /** The level of the current slot's file. */
        float current() const { return levelOf (processor.playerFile (processor.currentPlayer)); }

        /** Loops 1 to 3 loaded while stopped (1 and 2 kept for undo), then half a bar played. */
        void threeLoopsPlaying()
        {
            for (int k = 1; k <= 3; ++k)
                load (k);

            start();
        }

        /** 51 loops loaded while stopped: 1 to 50 fill the history, 51 plays half a bar. */
        void fullHistoryPlaying()
        {
            for (int k = 1; k <= 51; ++k)
                load (k);

            start();
        }

        P processor { true };
        BlockDriver driver { processor, 8000.0, 400 };
    };
}

TEST (PlayerUndo, whilePlayingBringsBackTheLoopExpectedAndLosesNone)
{
    using R = RunningHistory;
    const auto undo = [] (R& r) { r.press (P::playUndoIndex); };
    const auto redo = [] (R& r) { r.press (P::playRedoIndex); };
    // Pressed, then a loop boundary passes.
    const auto undoAndPlay = [&] (R& r) { undo (r); r.run (1); };
    const auto redoAndPlay = [&] (R& r) { redo (r); r.run (1); };
    const auto stop = [] (R& r)
    {
        r.driver.head.stop();
        r.run (0.1);
    };

    // Loop 1 plays, one bar long, and loop 2, two bars long, waits for the boundary; a job holds
    // the lock during `meanwhile`. A job asked for then (`asked`) runs as soon as that one lets go,
    // before any block can carry out the switch.
    const auto whileAJobHoldsTheLock = [] (R& r, const std::function<void()>& meanwhile, const std::function<void (R&)>& asked)
    {
        r.load (1);
        r.start();
        r.load (2, 2);

        LockHolder job (r.processor);
        ASSERT_TRUE (job.waitUntilHeld());
        meanwhile();

        if (asked)
            asked (r);

        job.release();
        EXPECT_TRUE (drainJobs (r.processor));
    };
    const auto askForUndo = [] (R& r)
    {
        trigger (r.processor, P::playUndoIndex);
        r.processor.deliverRequests();
    };

    // The switch is made once the lock is free; then loop 1 comes back one bar long: it restarts
    // after its bar instead of going silent.
    const auto switchThenUndo = [&] (R& r)
    {
        r.run (0.1);
        EXPECT_EQ (r.current(), loopLevel (2));
        undo (r);
        r.start();
        r.run (1);
    };

    struct Row
    {
        const char* name;
        std::function<void (R&)> play;
        float plays;                 ///< the level of the loop that plays after
        std::map<int, float> kept;   ///< undo files and the level of the loop each holds
        const char* notice = nullptr; ///< said on the status line
    };

    const Row rows[] {
        { "an undo whose load fails, then an undo",
          [&] (R& r)
          {
              r.threeLoopsPlaying();
              const auto file = UndoHistory::undoFile (r.processor.undoFolder(), 1);
              const auto away = file.getSiblingFile ("away.wav");
              ASSERT_TRUE (file.moveFileTo (away));
              undoAndPlay (r);
              ASSERT_TRUE (away.moveFileTo (file));
              undoAndPlay (r);
          },
          loopLevel (2), { { 0, loopLevel (1) }, { 1, loopLevel (2) }, { 2, loopLevel (3) } } },

        { "an undo replaced by a load before the boundary, then an undo",
          [&] (R& r)
          {
              r.threeLoopsPlaying();
              undo (r);
              r.load (4);
              r.run (1);
              undoAndPlay (r);
          },
          loopLevel (3), { { 0, loopLevel (1) }, { 1, loopLevel (2) }, { 2, loopLevel (3) }, { 3, loopLevel (4) } } },

        { "an undo thrown away by a clear at the boundary, then an undo",
          [&] (R& r)
          {
              r.threeLoopsPlaying();
              undo (r);
              set (r.processor, P::autoLoadIndex, true); // a clear while loading takes waits for the boundary
              r.press (P::clearPlayerIndex);
              set (r.processor, P::autoLoadIndex, false);
              r.run (1);
              EXPECT_EQ (r.plays(), 0.0f) << "cleared";
              undoAndPlay (r);
          },
          loopLevel (3), { { 0, loopLevel (1) }, { 1, loopLevel (2) }, { 2, loopLevel (3) } } },

        { "a full history: undo, undo within one cycle",
          [&] (R& r)
          {
              r.fullHistoryPlaying();
              undo (r);
              undoAndPlay (r);
          },
          loopLevel (49), { { 0, loopLevel (2) }, { 47, loopLevel (49) }, { 48, loopLevel (50) }, { 49, loopLevel (51) } } },

        { "a full history: undo, undo within one cycle, then an undo",
          [&] (R& r)
          {
              r.fullHistoryPlaying();
              undo (r);
              undoAndPlay (r);
              undoAndPlay (r);
          },
          loopLevel (48), { { 46, loopLevel (48) }, { 47, loopLevel (49) }, { 48, loopLevel (50) }, { 49, loopLevel (51) } } },

        { "a full history: undo, redo within one cycle, then an undo",
          [&] (R& r)
          {
              r.fullHistoryPlaying();
              undo (r);
              redoAndPlay (r);
              EXPECT_EQ (r.plays(), loopLevel (51)) << "redo leads back to the loop that played";
              undoAndPlay (r);
          },
          loopLevel (50), { { 0, loopLevel (2) }, { 48, loopLevel (50) }, { 49, loopLevel (51) } } },

        { "a redo after a new load",
          [&] (R& r)
          {
              r.threeLoopsPlaying();
              undoAndPlay (r);
              undoAndPlay (r);
              r.load (4);
              r.run (1);
              redoAndPlay (r);
          },
          loopLevel (4), { { 0, loopLevel (1) } } },

        { "a redo after a take handed to the player",
          [&] (R& r)
          {
              r.threeLoopsPlaying();
              undoAndPlay (r);
              undoAndPlay (r);
              set (r.processor, P::rec1LoadToPlayIndex, true); // the take that ends goes to the player
              r.run (1);
              redoAndPlay (r);
          },
          takeLevel, { { 0, loopLevel (1) } } },

        { "an undo while a load waits for the boundary, then a redo",
          [&] (R& r)
          {
              r.threeLoopsPlaying();
              r.load (4);
              undoAndPlay (r);
              EXPECT_EQ (r.plays(), loopLevel (3)) << "the undone load does not play";
              redoAndPlay (r);
          },
          loopLevel (4), { { 0, loopLevel (1) }, { 1, loopLevel (2) }, { 2, loopLevel (3) }, { 3, loopLevel (4) } } },

        { "a take handed to the player while a load waits for the boundary, then an undo",
          [&] (R& r)
          {
              // Loops of two bars, takes of one: the take ends halfway through the loop.
              for (int k = 1; k <= 3; ++k)
                  r.load (k, 2);

              set (r.processor, P::recBarsIndex, 1);
              r.start();
              r.load (4, 2);
              set (r.processor, P::rec1LoadToPlayIndex, true);
              r.run (0.6);
              EXPECT_NEAR (r.plays(), takeLevel, 1.0e-6f);
              undoAndPlay (r);
          },
          loopLevel (3), { { 0, loopLevel (1) }, { 1, loopLevel (2) }, { 2, loopLevel (4) }, { 3, loopLevel (3) }, { 4, takeLevel } },
          "gave way to the take" },

        { "a switch owed at a busy boundary and made after a stop, then an undo",
          [&] (R& r)
          {
              whileAJobHoldsTheLock (r, [&]
              {
                  // Across the boundary and beyond: loop 1 plays on, one bar long.
                  r.run (2);
                  EXPECT_EQ (r.plays(), loopLevel (1)) << "a bar and a half after the boundary";
                  stop (r);
              }, {});
              switchThenUndo (r);
          },
          loopLevel (1), { { 0, loopLevel (1) }, { 1, loopLevel (2) } } },

        { "a switch left waiting by a stop while a job holds the lock, then an undo",
          [&] (R& r)
          {
              whileAJobHoldsTheLock (r, [&] { stop (r); }, {});
              switchThenUndo (r);
          },
          loopLevel (1), { { 0, loopLevel (1) }, { 1, loopLevel (2) } } },

        { "an undo of a load whose switch a busy boundary owes",
          [&] (R& r)
          {
              whileAJobHoldsTheLock (r, [&] { r.run (1); }, askForUndo);

              // Loop 1 plays on one bar long: it restarts after its bar instead of going silent.
              r.run (0.6);
          },
          loopLevel (1), { { 1, loopLevel (2) } } },

        { "an undo of a load left waiting by a stop while a job holds the lock",
          [&] (R& r)
          {
              whileAJobHoldsTheLock (r, [&] { stop (r); }, askForUndo);
              r.start();
              r.run (1);
          },
          loopLevel (1), { { 1, loopLevel (2) } } },

        { "a load while a job holds the lock at a stop, then an undo",
          [&] (R& r)
          {
              const auto file = writeAudio (R::loopFile (3), makeAudio (1, R::bar, [] (int) { return loopLevel (3); }), 8000.0);
              whileAJobHoldsTheLock (r, [&] { stop (r); },
                                     [&] (R&) { r.processor.queueJob (new LoadFile (r.processor.playerJobHost(), file, 1, -1.0)); });

              // Loop 1 comes back one bar long.
              undo (r);
              r.start();
              r.run (1);
          },
          loopLevel (1), { { 0, loopLevel (1) }, { 1, loopLevel (3) } } },

        { "a rate change whose conversion fails",
          [&] (R& r)
          {
              r.load (1);
              r.start();
              r.driver.head.stop();
              r.run (0.1);

              // The player holds its audio; its file can no longer be read for the conversion.
              ASSERT_TRUE (r.processor.playerFile (r.processor.currentPlayer).replaceWithText ("not audio"));
              r.driver.sampleRate = 16000.0;
              r.processor.prepareToPlay (16000.0, 400);
              EXPECT_TRUE (drainJobs (r.processor));
              r.start();
              EXPECT_TRUE (r.processor.playing);
          },
          0.0f, {}, "not converted" },
    };

    for (const auto& row : rows)
    {
        // Takes are written at 24 bits.
        constexpr float tolerance = 1.0e-6f;
        RunningHistory r;
        row.play (r);
        EXPECT_NEAR (r.plays(), row.plays, tolerance) << row.name;

        for (const auto& [n, level] : row.kept)
            EXPECT_NEAR (r.kept (n), level, tolerance) << row.name << ", undo" << n;

        if (row.notice != nullptr)
        {
            EXPECT_TRUE (r.processor.getLatestNotice().text.contains (row.notice)) << row.name << ": " << r.processor.getLatestNotice().text;
        }
    }
}

TEST (PlayerUndo, followsTheWorkedSequence)
{
    History h;
    auto& undo = h.processor.undoHistory;

    struct Step
    {
        const char* action;
        float current;
        int undoIndex;
        std::vector<float> slots; // contents of undo0.wav, undo1.wav … (-1: no file)
    };

    const auto run = [&] (const char* action)
    {
        const juce::String a (action);

        if (a == "undo")
            h.step (P::playUndoIndex);
        else if (a == "redo")
            h.step (P::playRedoIndex);
        else
            h.load (a == "load A" ? A : a == "load B" ? B : a == "load C" ? C : D, a == "load A" ? 1 : 2);
    };

    const Step steps[] {
        { "load A", A, -1, { -1 } },
        { "load B", B, 0, { A, -1 } },
        { "load C", C, 1, { A, B, -1 } },
        { "undo", B, 0, { A, B, C } },
        { "undo", A, -1, { A, B, C } },
        { "undo", A, -1, { A, B, C } },
        { "redo", B, 0, { A, B, C } },
        { "redo", C, 1, { A, B, C, -1 } },
        { "undo", B, 0, { A, B, C, -1 } },
        { "load D", D, 1, { A, B, C, -1 } },
    };

    for (const auto& s : steps)
    {
        run (s.action);
        EXPECT_EQ (h.current(), s.current) << s.action;
        EXPECT_EQ (undo.undoIndex, s.undoIndex) << s.action;
        EXPECT_EQ (undo.pendingUndoIndex, -2) << s.action;

        for (size_t slot = 0; slot < s.slots.size(); ++slot)
            EXPECT_EQ (h.kept (static_cast<int> (slot)), s.slots[slot]) << s.action << ", undo" << slot;
    }

    // Loop A was loaded as one bar and comes back as one.
    EXPECT_EQ (undo.undoBars[0], 1);
    EXPECT_EQ (undo.undoBpm[0], 120.0);
}

TEST (PlayerUndo, aFullHistoryDropsItsOldestLoop)
{
    History h;
    auto& undo = h.processor.undoHistory;
    const auto level = [] (int i) { return static_cast<float> (i) * 0.001f; };
    const auto bars = [] (int i) { return i % 7 + 1; };

    // 52 loads keep 51 loops: the first one kept is dropped again.
    for (int i = 1; i <= 52; ++i)
        h.load (level (i), bars (i));

    EXPECT_EQ (undo.undoIndex, 49);
    EXPECT_EQ (h.kept (0), level (2));
    EXPECT_EQ (h.kept (49), level (51));
    EXPECT_EQ (undo.undoBars[0], bars (2));
    EXPECT_EQ (undo.undoBars[49], bars (51));

    h.step (P::playUndoIndex);
    EXPECT_EQ (h.current(), level (51));
    EXPECT_EQ (h.processor.playBars, bars (51));
    EXPECT_EQ (undo.undoIndex, 47);

    // The loaded loop moved from 49 to 48 when its replacement was kept in 49.
    EXPECT_EQ (h.kept (48), level (51));
    EXPECT_EQ (h.kept (49), level (52));

    h.step (P::playUndoIndex);
    EXPECT_EQ (h.current(), level (50));
    EXPECT_EQ (h.processor.playBars, bars (50));
}

TEST (PlayerUndo, doesNothingWhileAFileJobRunsOrWithNothingToStepTo)
{
    History h;
    h.load (A, 1);
    h.load (B, 1);

    h.processor.undoHistory.fileJobBusy = true;
    h.step (P::playUndoIndex);
    EXPECT_EQ (h.current(), B);
    EXPECT_EQ (h.processor.undoHistory.pendingUndoIndex, -2);

    // A redo right after a load finds no slot two above.
    h.processor.undoHistory.fileJobBusy = false;
    h.step (P::playRedoIndex);
    EXPECT_EQ (h.current(), B);
    EXPECT_EQ (h.processor.undoHistory.undoIndex, 0);
}

TEST (UndoHistory, keepsBookkeepingApartFromTheFileWork)
{
    UndoHistory history;

    // Two keeps before any file work: both are queued in order, each with its own slot.
    EXPECT_TRUE (history.keep (0, 3, 100.0));
    EXPECT_TRUE (history.keep (1, 4, 110.0));
    EXPECT_EQ (history.undoIndex, 1);
    EXPECT_EQ (history.undoBars[1], 4);

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("undos");
    const std::array<juce::File, 2> slots { folder.getSiblingFile ("p0.wav"), folder.getSiblingFile ("p1.wav") };
    slots[0].replaceWithText ("zero");
    slots[1].replaceWithText ("one");

    EXPECT_TRUE (history.performQueued (slots, folder).wasOk());
    EXPECT_EQ (UndoHistory::undoFile (folder, 0).loadFileAsString(), "zero");
    EXPECT_EQ (UndoHistory::undoFile (folder, 1).loadFileAsString(), "one");
    EXPECT_FALSE (slots[0].exists());
    EXPECT_FALSE (history.fileJobBusy);

    // The queue has a limit; a full queue refuses instead of losing a loop.
    for (int i = 0; i < UndoHistory::queueCapacity; ++i)
        EXPECT_TRUE (history.discard (0));

    EXPECT_FALSE (history.keep (0, 1, 120.0));
    EXPECT_EQ (history.undoIndex, 1);
}

TEST (UndoHistory, positionsMoveDownWithTheFilesWhenTheOldestLoopsGo)
{
    struct Case
    {
        const char* name;
        bool setAside;        ///< a withdrawn load set aside for redo, else a kept loop
        int pending;          ///< the waiting loop's position, -2 for none
        int undoIndex;
        int newestIndex;
        std::map<int, juce::String> files; ///< undo files after the work ("": none)
    };

    // A full history: "undo<n>.wav" holds the text n + 1, as loop n + 1 kept there; the replaced
    // or withdrawn loop is "new".
    const Case cases[] {
        { "a kept loop drops the oldest", false, -2, 49, 49, { { 0, "2" }, { 48, "50" }, { 49, "new" } } },
        { "an undo's loop comes in from slot 49", false, 48, 47, 49, { { 0, "2" }, { 47, "49" }, { 48, "50" }, { 49, "new" } } },
        { "a load set aside for redo drops the two oldest", true, -2, 47, 49, { { 0, "3" }, { 47, "50" }, { 48, "" }, { 49, "new" } } },
    };

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("undos");
    const std::array<juce::File, 2> slots { folder.getSiblingFile ("p0.wav"), folder.getSiblingFile ("p1.wav") };

    for (const auto& c : cases)
    {
        UndoHistory history;
        folder.deleteRecursively();
        folder.createDirectory();

        for (int n = 0; n < UndoHistory::numSlots; ++n)
        {
            UndoHistory::undoFile (folder, n).replaceWithText (juce::String (n + 1));
            history.undoBars[static_cast<size_t> (n)] = n + 1;
        }

        history.undoIndex = 49;
        history.newestIndex = 49;
        history.pendingUndoIndex = c.pending;
        slots[0].replaceWithText ("new");

        EXPECT_TRUE (c.setAside ? history.setAsideForRedo (0, 100, 120.0) : history.keep (0, 100, 120.0)) << c.name;
        EXPECT_TRUE (history.performQueued (slots, folder).wasOk()) << c.name;

        EXPECT_EQ (history.undoIndex, c.undoIndex) << c.name;
        EXPECT_EQ (history.newestIndex, c.newestIndex) << c.name;
        EXPECT_EQ (history.pendingUndoIndex, -2) << c.name;
        EXPECT_EQ (history.undoBars[49], 100) << c.name;

        for (const auto& [n, text] : c.files)
        {
            EXPECT_EQ (UndoHistory::undoFile (folder, n).loadFileAsString(), text) << c.name << ", undo" << n;

            // Bars and tempo move with the files.
            if (text.isNotEmpty() && text != "new")
            {
                EXPECT_EQ (history.undoBars[static_cast<size_t> (n)], text.getIntValue()) << c.name << ", undo" << n;
            }
        }
    }
}

TEST (PlayerUndo, aReplacedLoopThatCannotBeKeptIsLoggedAndShownWithTheReason)
{
    CapturingLogger logger;
    History h;
    h.load (A, 1);

    // A plain file where the undo folder should be: the replaced loop can neither be moved nor
    // copied into it.
    const auto undos = h.processor.undoFolder();
    ASSERT_TRUE (undos.deleteRecursively());
    ASSERT_TRUE (undos.replaceWithText ("not a folder"));
    h.load (B, 1);

    EXPECT_EQ (h.current(), B) << "the new loop plays all the same";
    // The load's busy message ends with the load; the notice stays for the status line.
    const auto status = h.processor.getLatestNotice().text;
    EXPECT_TRUE (status.startsWith ("Replaced loop not kept for undo: ")) << status;
    EXPECT_TRUE (status.contains (undos.getFullPathName())) << status;
    const auto log = logger.messages.joinIntoString ("\n");
    EXPECT_TRUE (log.contains ("Undo: a replaced loop was not kept: " + status.fromFirstOccurrenceOf (": ", false, false)))
        << log;
}

TEST (PlayerUndo, aKeptLoopKeepsTheTempoItPlayedAt)
{
    History h;
    h.load (A, 2);

    // Loop B comes with its own tempo: the loop it replaces was still at 120.
    const auto file = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("b90.wav");
    auto toLoad = writeAudio (file, makeAudio (1, 441, [] (int) { return B; }), 44100.0);
    h.processor.loadFile (toLoad, nullptr, 1, 3, 90.0);

    EXPECT_EQ (h.processor.currentBpm, 90.0);
    EXPECT_EQ (h.processor.undoHistory.undoBars[0], 2);
    EXPECT_EQ (h.processor.undoHistory.undoBpm[0], 120.0);

    h.step (P::playUndoIndex);
    EXPECT_EQ (h.current(), A);
    EXPECT_EQ (h.processor.currentBpm, 120.0);
    EXPECT_EQ (h.processor.playBars, 2);
}

} // namespace tessaroon
