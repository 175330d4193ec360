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
    if (undoIndex != numSlots - 1)
    {
        ++undoIndex;
        return false;
    }

    for (int n = 1; n < numSlots; ++n)
    {
        undoBars[static_cast<size_t> (n - 1)] = undoBars[static_cast<size_t> (n)].load();
        undoBpm[static_cast<size_t> (n - 1)] = undoBpm[static_cast<size_t> (n)].load();
    }

    return true;
}

bool UndoHistory::push (const Entry& entry) noexcept
{
    if (! hasRoom())
        return false;

    queue[static_cast<size_t> (queued++)] = entry;
    return true;
}

bool UndoHistory::keep (int playerSlot, int bars, double bpm, bool applyPending) noexcept
{
    if (! hasRoom())
        return false;

    const bool rotate = advanceUndoSlot();
    const int slot = undoIndex;
    undoBars[static_cast<size_t> (slot)] = bars;
    undoBpm[static_cast<size_t> (slot)] = bpm;
    push ({ playerSlot, slot, rotate });

    if (applyPending)
        applyPendingUndoIndex();

    return true;
}

bool UndoHistory::discard (int playerSlot) noexcept
{
    return push ({ playerSlot, -1, false });
}

void UndoHistory::applyPendingUndoIndex() noexcept
{
    const int pending = pendingUndoIndex.exchange (-2);

    if (pending != -2)
        undoIndex = pending;
}

void UndoHistory::rotateFiles (const juce::File& undoFolder)
{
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

        if (entry.rotate)
            rotateFiles (undoFolder);

        if (file.existsAsFile() && entry.undoSlot >= 0)
        {
            undoFolder.createDirectory();
            // A move where the file system allows it; a copy otherwise.
            const auto target = undoFile (undoFolder, entry.undoSlot);

            if (! file.moveFileTo (target))
                if (const auto copied = PluginParameters::copyFileReplacing (file, target); copied.failed() && result.wasOk())
                    result = copied;
        }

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
    pendingUndoIndex = -2;
}

} // namespace tessaroon
