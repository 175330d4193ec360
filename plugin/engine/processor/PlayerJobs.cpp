#include "engine/processor/PlayerJobs.h"

#include "engine/player/LoopFiles.h"
#include "engine/processor/StopRecorder.h"

#include <optional>

namespace tessaroon
{

namespace
{
    /** The output quality option the savers pass to the WAV writer. */
    constexpr int saveQuality = 1;

    /** Samples of `bars` bars at the working tempo and time signature; -1 when they are not set. */
    juce::int64 barsInSamples (const PlayerJobHost& host, int bars)
    {
        const auto grid = host.loopGrid();
        return grid.isValid() ? grid.nearestSamplesForBars (bars) : -1;
    }

    /** Writes the first `length` samples of source (all of it for -1) under the output name for
        bars and bpm, and tells the user what became of it: the file written, that `what` ("Loop",
        "Take") held nothing to save, or where and why the write failed. Returns the file written,
        or none; a name claimed for nothing is given back. */
    juce::File saveAudio (PlayerJobHost& host, const juce::String& what, const juce::File& source, int bars, double bpm,
                          juce::int64 length)
    {
        const auto claim = host.claimSaveFile (bars, bpm, host.overwritesOutput());
        auto written = claim.result;

        if (written.wasOk())
        {
            const std::unique_ptr<juce::AudioFormatReader> reader (host.audioFormats().createReaderFor (source));
            const auto available = reader != nullptr ? reader->lengthInSamples : 0;
            const auto count = length < 0 ? available : juce::jmin (length, available);

            // Nothing to save makes no file: an empty WAV under an output name helps nobody.
            if (count <= 0)
            {
                claim.giveBack();
                host.reportSave ("Nothing to save: the " + what.toLowerCase() + " holds no audio");
                return {};
            }

            written = copyAudioReplacing (*reader, claim.file, count, saveQuality);
        }

        if (written.wasOk())
        {
            host.reportSave (what + " saved as " + claim.file.getFullPathName());
            return claim.file;
        }

        // Only a name this save created goes back: an overwritten or unclaimed one is the user's,
        // whatever the overwrite toggle says by now.
        claim.giveBack();
        host.saveFailed ("not saved to " + claim.file.getFullPathName() + ": " + written.getErrorMessage());
        return {};
    }
}

//==============================================================================
LoadFile::LoadFile (PlayerJobHost& owner, const juce::File& fileToLoad, int undoableLoad, double bpmToUse)
    : LoadFile (owner, fileToLoad, undoableLoad, bpmToUse, owner.loopStamp())
{
}

LoadFile::LoadFile (PlayerJobHost& owner, const juce::File& fileToLoad, int undoableLoad, double bpmToUse, LoopStamp begunUnder)
    : PlayerJob ("LoadFile", owner, begunUnder), file (fileToLoad), bpm (bpmToUse), undoable (undoableLoad),
      counted (owner.pendingLoadCount())
{
}

LoadFile::LoadFile (PlayerJobHost& owner, int recorderIndex, const TakeDescription& take)
    : PlayerJob ("LoadFile", owner), file (take.file), bpm (-1.0), undoable (1), takeRecorder (recorderIndex),
      takeGeneration (take.generation), counted (owner.pendingLoadCount())
{
}

void LoadFile::run()
{
    // A take is closed on the take lane, which may be behind this one.
    if (takeRecorder < 0 || host.waitForTake (takeRecorder, takeGeneration))
        host.loadIntoPlayer (file, undoable, -1, bpm, stamp);
}

ResamplePlayers::ResamplePlayers (PlayerJobHost& owner)
    : PlayerJob ("ResamplePlayers", owner), counted (owner.pendingLoadCount())
{
}

void ResamplePlayers::run()
{
    host.resamplePlayers();
}

void SavePlayer::run()
{
    // Held so that no load replaces the slot's file while it is read.
    const juce::ScopedLock sl (host.slotLock());
    const int slot = host.currentSlot();

    if (! host.slotHasPlayer (slot))
    {
        host.reportSave ("Nothing to save: the player is empty");
        return;
    }

    // The naming settings are taken over on the take lane, which may be behind this one.
    host.latchNamingSettings();

    const int bars = host.currentLoopBars();
    const auto saved = saveAudio (host, "Loop", host.playerFile (slot), bars, host.loopBpm(), barsInSamples (host, bars));

    // Only a file that holds the loop becomes its name.
    if (saved != juce::File())
        host.loopSavedAs (saved, stamp);

    host.updateOutputFile();
}

SaveTakeJob::SaveTakeJob (const juce::String& name, PlayerJobHost& owner, TakeToSave button, int recorder,
                          AudioRecorder::Generation take, bool held)
    : PlayerJob (name, owner, JobLane::AtClose::finish), which (button), recorderIndex (recorder), generation (take),
      heldForSave (held)
{
}

void SaveTakeJob::run()
{
    saveClosedTake();

    if (heldForSave)
        host.takeRecorder (recorderIndex).release (generation, AudioRecorder::Holder::save);

    host.updateOutputFile();
    host.takeSaveDone (which);
}

void SaveTakeJob::saveClosedTake()
{
    if (generation <= 0)
    {
        host.reportSave ("Nothing to save: no take has been recorded");
        return;
    }

    // A take that has just ended may still be on its way to the disk.
    if (! host.waitForTake (recorderIndex, generation))
    {
        host.reportSave ("Take not saved: its recording could not be closed or written");
        return;
    }

    const auto take = host.describeTake (recorderIndex, generation);

    if (! take.has_value())
    {
        host.reportSave ("Take not saved: it is no longer kept");
        return;
    }

    saveAudio (host, "Take", take->file, take->bars, take->bpm, -1);
}

void ClearPlayer::run()
{
    const juce::ScopedLock sl (host.slotLock());

    // A state set since the clear was asked for overtakes it.
    if (stamp != host.loopStamp())
        return;

    host.beginSlotChange();

    const int current = host.currentSlot();
    const int idle = 1 - current;
    host.emptyIdleSlot (idle, stamp).deleteFile();

    // The history goes before the switch is asked for: a boundary in between keeps the cleared
    // loop as the history's one entry instead of having it wiped.
    host.replacedLoops().wipe (host.undoFolder());

    {
        // A state set while the files went overtakes the rest: its bars stand, and its reload
        // fills the emptied slot.
        const juce::ScopedLock state (host.stateChangeLock());

        if (stamp != host.loopStamp())
            return;

        host.loopCleared();
        host.setSwitchPending (true);

        if (host.isRunning())
            return;

        host.setSwitchPending (false);
        host.makeCurrent (idle);
    }

    host.discardSlotFile (current);
}

namespace
{
    /** What waits in the idle slot for the loop boundary when an undo or redo starts. */
    enum class Waiting
    {
        nothing,
        load,       ///< a loaded loop: it stands one change after the loop that plays
        historyLoop ///< an earlier undo or redo's loop, with the position it brings
    };

    /** The history position an undo or redo starts from: that of the loop that plays, or of an
        undo or redo's loop that waits to take over. */
    struct HistoryStart
    {
        int position;
        Waiting waiting;
    };

    /** Where an undo or redo starts, after the replaced loops went into the history; nullopt
        while a file job is busy with it. [under lock] */
    std::optional<HistoryStart> historyStart (PlayerJobHost& host)
    {
        auto& history = host.replacedLoops();

        if (history.fileJobBusy)
            return std::nullopt;

        host.keepReplacedLoops();

        if (! host.loopWaits())
            return HistoryStart { history.undoIndex, Waiting::nothing };

        const int pending = history.pendingUndoIndex;
        return pending != -2 ? HistoryStart { pending, Waiting::historyLoop } : HistoryStart { history.undoIndex, Waiting::load };
    }
}

// Both hold the slot lock from reading the history to the end of their load, so that no
// boundary moves the history in between.
void UndoPlayer::run()
{
    const SlotChangeScope slotChange (host);
    const auto start = historyStart (host);

    if (! start.has_value())
        return;

    // A load that has not played yet is undone where it waits: the loop that plays goes on, and
    // redo brings the load back.
    if (start->waiting == Waiting::load)
        host.withdrawWaitingLoop (Withdrawn::keptForRedo);
    else if (start->position >= 0)
        host.loadFromHistory (start->position, start->position - 1, stamp);
}

void RedoPlayer::run()
{
    const SlotChangeScope slotChange (host);
    const auto start = historyStart (host);

    // After a fresh load there is nothing to redo.
    if (! start.has_value() || start->waiting == Waiting::load)
        return;

    const auto& history = host.replacedLoops();
    const int target = start->position + 2;

    // From an undo's loop that has not played yet, one step forward is the loop that plays.
    if (start->waiting == Waiting::historyLoop && target == history.undoIndex + 1)
        host.withdrawWaitingLoop (Withdrawn::dropped);
    else if (target <= history.newestIndex && UndoHistory::undoFile (host.undoFolder(), target).existsAsFile())
        host.loadFromHistory (target, target - 1, stamp);
}

CopyFileUpdateThumb::CopyFileUpdateThumb (PlayerJobHost& owner, int recorderIndex, AudioRecorder::Generation takeToCopy,
                                          bool takeTooShort)
    : PlayerJob ("CopyFile", owner), recorder (recorderIndex), take (takeToCopy), tooShort (takeTooShort)
{
}

void CopyFileUpdateThumb::run()
{
    auto& takes = host.takeRecorder (recorder);

    // The take is closed on the take lane, which may be behind this one.
    if (take > 0 && host.waitForTake (recorder, take))
        host.copyTakeIntoPlayer (takes.getTakeFile (take), tooShort, stamp);

    takes.release (take, AudioRecorder::Holder::handOver);
}

void DeleteFileToUndo::run()
{
    host.keepReplacedLoops();
}

void PlayStep::run()
{
    host.playStepNow (direction, stamp);
}

void RefreshOutputName::run()
{
    if (latchNaming)
        host.latchNamingSettings();

    host.updateOutputFile();
}

ReloadPlayerFromState::ReloadPlayerFromState (PlayerJobHost& owner)
    : PlayerJob ("ReloadPlayerFromState", owner), counted (owner.pendingLoadCount())
{
}

void ReloadPlayerFromState::run()
{
    host.reloadPlayerFromState();
}

} // namespace tessaroon
