/*
 * Updates the history's bars, tempo and positions at once under the lock, and queues the file
 * moves these imply as entries that performQueued replays later. An entry's rotations repeat the
 * dropOldest calls made when it was recorded, so the files shift down just as the arrays already
 * did. pendingUndoIndex uses -2 for none, so -1 stays a position it can carry.
 */
#include "engine/player/UndoHistory.h"

#include <CheckedFileOutput.h>

namespace tessaroon
{

UndoHistory::UndoHistory()
{
    for (auto& bars : undoBars)
        bars = -1;

    for (auto& bpm : undoBpm)
        bpm = -1.0;
}

juce::File UndoHistory::undoFile (const juce::File& undoFolder, int n)
{
    return undoFolder.getChildFile ("undo" + juce::String (n) + ".wav");
}

bool UndoHistory::advanceUndoSlot() noexcept
{
    // Full means undoIndex is 49. Dropping the oldest lowers it to 48, and the increment leaves it
    // at 49 again.
    const bool full = undoIndex == numSlots - 1;

    if (full)
        dropOldest();

    ++undoIndex;
    return full;
}

void UndoHistory::dropOldest() noexcept
{
    for (int n = 1; n < numSlots; ++n)
    {
        undoBars[static_cast<size_t> (n - 1)] = undoBars[static_cast<size_t> (n)].load();
        undoBpm[static_cast<size_t> (n - 1)] = undoBpm[static_cast<size_t> (n)].load();
    }

    // Positions stop at -1, the lowest position that means "before slot 0".
    const auto moveDown = [] (std::atomic<int>& position) { position = juce::jmax (-1, position - 1); };
    moveDown (undoIndex);
    moveDown (newestIndex);

    // A waiting loop loaded from slot 0 loses its place with it and still has nothing to undo to.
    if (pendingUndoIndex != -2)
        moveDown (pendingUndoIndex);
}

bool UndoHistory::push (const Entry& entry) noexcept
{
    if (! hasRoom())
        return false;

    queue[static_cast<size_t> (queued++)] = entry;
    return true;
}

void UndoHistory::record (int playerSlot, int n, int bars, double bpm, int rotations) noexcept
{
    undoBars[static_cast<size_t> (n)] = bars;
    undoBpm[static_cast<size_t> (n)] = bpm;
    // keep and setAsideForRedo check hasRoom first, so this push finds room.
    push ({ playerSlot, n, rotations });
}

bool UndoHistory::keep (int playerSlot, int bars, double bpm) noexcept
{
    if (! hasRoom())
        return false;

    // One rotation when the oldest was dropped: the files move down before this entry's file goes
    // into slot 49.
    const int rotations = advanceUndoSlot() ? 1 : 0;
    const int slot = undoIndex;
    record (playerSlot, slot, bars, bpm, rotations);
    // When a waiting undo or redo loop takes over, loopTookOver keeps this value. Otherwise it
    // lowers newestIndex to undoIndex, which ends the redo line.
    newestIndex = juce::jmax (newestIndex.load(), slot);
    loopTookOver();
    return true;
}

bool UndoHistory::discard (int playerSlot) noexcept
{
    return push ({ playerSlot, -1, 0 });
}

void UndoHistory::loopTookOver() noexcept
{
    // Reads and clears the waiting position in one step.
    const int pending = pendingUndoIndex.exchange (-2);

    if (pending != -2)
        undoIndex = pending;
    else
        newestIndex = undoIndex.load();
}

bool UndoHistory::setAsideForRedo (int playerSlot, int bars, double bpm) noexcept
{
    if (! hasRoom())
        return false;

    // The loop that plays keeps the place above undoIndex for when it is replaced; this one goes
    // above that, the oldest loops making room at the top.
    int rotations = 0;

    // With undoIndex at 48, 48 + 2 reaches 50, so one drop lowers it to 47, giving slot 49 and 1
    // rotation.
    for (; undoIndex + 2 >= numSlots; ++rotations)
        dropOldest();

    const int slot = undoIndex + 2;
    record (playerSlot, slot, bars, bpm, rotations);
    newestIndex = slot;
    return true;
}

void UndoHistory::rotateFiles (const juce::File& undoFolder)
{
    // undo0 goes first, and names move up from 1, so each target name is free before the file
    // moves into it.
    undoFile (undoFolder, 0).deleteFile();

    for (int n = 1; n < numSlots; ++n)
    {
        const auto from = undoFile (undoFolder, n);

        if (from.existsAsFile())
            from.moveFileTo (undoFile (undoFolder, n - 1));
    }
}

juce::Result UndoHistory::performQueued (const std::array<juce::File, 2>& playerFiles, const juce::File& undoFolder)
{
    auto result = juce::Result::ok();

    if (queued == 0)
        return result;

    fileJobBusy = true;

    for (int i = 0; i < queued; ++i)
    {
        const auto& entry = queue[static_cast<size_t> (i)];
        const auto& file = playerFiles[static_cast<size_t> (entry.playerSlot)];

        for (int r = 0; r < entry.rotations; ++r)
            rotateFiles (undoFolder);

        // undoSlot -1 marks a discard: the file is only deleted.
        if (file.existsAsFile() && entry.undoSlot >= 0)
        {
            undoFolder.createDirectory();
            // A move where the file system allows it; a copy otherwise.
            const auto target = undoFile (undoFolder, entry.undoSlot);

            // If the copy fails, only the first failure is kept in result, and the queue goes on.
            if (! file.moveFileTo (target))
                if (const auto copied = PluginParameters::copyFileReplacing (file, target); copied.failed() && result.wasOk())
                    result = copied;
        }

        // After a move this finds nothing. After a copy or for a discard, it removes the player
        // file.
        file.deleteFile();
    }

    queued = 0;
    fileJobBusy = false;
    return result;
}

void UndoHistory::wipe (const juce::File& undoFolder)
{
    undoFolder.deleteRecursively();
    undoFolder.createDirectory();
    undoIndex = -1;
    newestIndex = -1;
    pendingUndoIndex = -2;
}

} // namespace tessaroon
