#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace tessaroon
{

/**
    The player's undo history: up to fifty replaced loops, kept as "undo0.wav" … "undo49.wav" in
    the working folder's "undos", with each loop's bar count and tempo.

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
        advances, records bars and tempo and queues the move; with applyPending, then applies
        pendingUndoIndex. False (nothing done) when the queue is full. [under lock] */
    bool keep (int playerSlot, int bars, double bpm, bool applyPending) noexcept;
    /** Queues the deletion of player slot `playerSlot`'s replaced file. False when the queue is
        full. [under lock] */
    bool discard (int playerSlot) noexcept;
    /** undoIndex = pendingUndoIndex when one is pending. [under lock] */
    void applyPendingUndoIndex() noexcept;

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
    std::atomic<int> pendingUndoIndex { -2 };

private:
    /** One replaced slot file waiting for its file work. */
    struct Entry
    {
        int playerSlot = 0;
        int undoSlot = 0;      ///< -1: delete the file instead of keeping it
        bool rotate = false;   ///< drop "undo0.wav" and move the others down first
    };

    bool push (const Entry& entry) noexcept;
    static void rotateFiles (const juce::File& undoFolder);

    std::array<Entry, queueCapacity> queue;
    int queued = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoHistory)
};

} // namespace tessaroon
