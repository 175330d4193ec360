#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace tessaroon
{

/**
    The player's undo history: up to fifty replaced loops, kept as "undo0.wav" … "undo49.wav" in
    the working folder's "undos", with each loop's bar count and tempo.

    Positions. The loop that plays stands one place above undoIndex: undo loads slot undoIndex,
    redo slot undoIndex + 2, and keeping the replaced loop writes slot undoIndex + 1. Slots above
    newestIndex belong to a line of changes that a fresh change abandoned; redo ignores them. An
    undo or redo's loop that waits in the idle slot for the loop boundary carries the position it
    brings (pendingUndoIndex): it applies when that loop takes over, and is dropped when the loop
    leaves the idle slot without playing (replaced, cleared, failed). Every position moves down
    with the files when the oldest loop is dropped, so a position always names the loop the files
    hold there.

    Replacing the player's audio records the replaced slot file here (keep or discard) under the
    processor's lock, on whatever thread replaced it, the audio thread included: that only updates
    the indices and the arrays and appends to a small queue. The file work (rotating the names,
    copying, deleting) happens later, in queue order, on a job thread that holds the lock
    (performQueued), and before any job writes a player slot's file again.

    Threads: the indices, the arrays and fileJobBusy are atomics that the undo and redo jobs and an
    editor may read at any time; everything else runs under the processor's lock.
*/
class UndoHistory
{
public:
    static constexpr int numSlots = 50;
    /** Replaced loops that can wait for their file work at once. */
    static constexpr int queueCapacity = 8;

    UndoHistory();

    /** <undoFolder>/"undo" + n + ".wav". */
    static juce::File undoFile (const juce::File& undoFolder, int n);

    /** Whether one more keep or discard fits the queue. [under lock] */
    bool hasRoom() const noexcept { return queued < queueCapacity; }
    /** Whether replaced loops wait for their file work. [under lock] */
    bool hasQueued() const noexcept { return queued > 0; }

    /** Makes room for one more kept loop and leaves undoIndex at the slot to fill: the next slot,
        or slot 49 again once the history is full, when the oldest loop goes and the others move
        down (the files move with the queued work). Returns whether they move. [under lock] */
    bool advanceUndoSlot() noexcept;

    /** Keeps the replaced file of player slot `playerSlot`, a loop of `bars` bars at `bpm`:
        advances, records bars and tempo and queues the move; then the loop that replaced it has
        taken over (loopTookOver). False (nothing done) when the queue is full. [under lock] */
    bool keep (int playerSlot, int bars, double bpm) noexcept;
    /** Queues the deletion of player slot `playerSlot`'s replaced file. False when the queue is
        full. [under lock] */
    bool discard (int playerSlot) noexcept;
    /** A new loop took over: an undo or redo's loop brings its position; after any other change
        there is nothing to redo. [under lock] */
    void loopTookOver() noexcept;
    /** The loop waiting in the idle slot left it without taking over: its position goes with it.
        [under lock] */
    void dropPendingUndoIndex() noexcept { pendingUndoIndex = -2; }
    /** A loaded loop that an undo withdrew before it played (player slot `playerSlot`, `bars` bars
        at `bpm`): kept one place above the loop that plays, where redo finds it. False when the
        queue is full. [under lock] */
    bool setAsideForRedo (int playerSlot, int bars, double bpm) noexcept;

    /** Moves or deletes the queued files in order; playerFiles are the two slots' "playing.wav".
        Sets fileJobBusy meanwhile. A loop that could not be kept is dropped, and the first such
        failure is returned with the OS reason; the rest of the queue is still performed.
        [job, under lock] */
    juce::Result performQueued (const std::array<juce::File, 2>& playerFiles, const juce::File& undoFolder);
    /** Forgets every kept loop: the folder emptied and created again, undoIndex -1. Queued work
        must have been performed. [job, under lock] */
    void wipe (const juce::File& undoFolder);

    std::array<std::atomic<int>, numSlots> undoBars;
    std::array<std::atomic<double>, numSlots> undoBpm;
    std::atomic<bool> fileJobBusy { false };
    std::atomic<int> undoIndex { -1 };
    /** The position the undo or redo's loop waiting in the idle slot brings; -2 when none. */
    std::atomic<int> pendingUndoIndex { -2 };
    /** The newest slot redo may load; -1 when there is nothing to redo into. */
    std::atomic<int> newestIndex { -1 };

private:
    /** One replaced slot file waiting for its file work. */
    struct Entry
    {
        int playerSlot = 0;
        int undoSlot = 0;   ///< -1: delete the file instead of keeping it
        int rotations = 0;  ///< times "undo0.wav" goes and the others move down first
    };

    bool push (const Entry& entry) noexcept;
    /** Drops the oldest loop's bars and tempo and moves every position down with the rest. */
    void dropOldest() noexcept;
    /** Records bars and tempo in slot n and queues the move of playerSlot's file there. */
    void record (int playerSlot, int n, int bars, double bpm, int rotations) noexcept;
    static void rotateFiles (const juce::File& undoFolder);

    std::array<Entry, queueCapacity> queue;
    int queued = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoHistory)
};

} // namespace tessaroon
