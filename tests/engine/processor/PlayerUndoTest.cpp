#include "LoopFixtures.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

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
    EXPECT_TRUE (history.keep (0, 3, 100.0, true));
    EXPECT_TRUE (history.keep (1, 4, 110.0, true));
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

    EXPECT_FALSE (history.keep (0, 1, 120.0, true));
    EXPECT_EQ (history.undoIndex, 1);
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
