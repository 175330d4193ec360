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

    /** Saves a recorder's take under the name for bars and its tempo, cut to `bars` bars. A take
        whose length cannot be worked out (tempo or time signature not set) is saved whole. */
    void saveTake (PlayerJobHost& host, int recorder, int bars)
    {
        const auto take = host.describeTake (recorder);
        saveAudio (host, "Take", take.file, bars, take.bpm, barsInSamples (host, bars));
        host.updateOutputFile();
    }
}

//==============================================================================
LoadFile::LoadFile (PlayerJobHost& owner, const juce::File& fileToLoad, int undoableLoad, double bpmToUse)
    : PlayerJob ("LoadFile", owner), file (fileToLoad), bpm (bpmToUse), undoable (undoableLoad),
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
        host.loadIntoPlayer (file, undoable, -1, bpm);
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
        host.loopSavedAs (saved);

    host.updateOutputFile();
}

void SaveBuffer1::run()
{
    saveTake (host, host.currentTakeRecorder(), host.currentTakeBars());
    host.takeSaveDone (TakeToSave::current);
}

void SaveBuffer2::run()
{
    const int recorder = 1 - host.currentTakeRecorder();
    saveTake (host, recorder, host.describeTake (recorder).bars);
    host.takeSaveDone (TakeToSave::previous);
}

void ClearPlayer::run()
{
    const juce::ScopedLock sl (host.slotLock());
    host.beginSlotChange();

    const int current = host.currentSlot();
    const int idle = 1 - current;
    host.emptyIdleSlot (idle).deleteFile();
    host.loopCleared();

    // The history goes before the switch is asked for: a boundary in between keeps the cleared
    // loop as the history's one entry instead of having it wiped.
    host.replacedLoops().wipe (host.undoFolder());
    host.setSwitchPending (true);

    if (! host.isRunning())
    {
        host.setSwitchPending (false);
        host.makeCurrent (idle);
        host.discardSlotFile (current);
        host.setPlayerFileName ({});
    }
}

namespace
{
    /** The history position an undo or redo starts from, after the replaced loops went into the
        history; nullopt while a file job is busy with it. */
    std::optional<int> historyPosition (PlayerJobHost& host)
    {
        auto& history = host.replacedLoops();

        if (history.fileJobBusy)
            return std::nullopt;

        host.keepReplacedLoops();
        const int pending = history.pendingUndoIndex;
        return pending != -2 ? pending : history.undoIndex.load();
    }

    /** Loads undo file n with the bars and tempo it was kept with. */
    void loadUndoFile (PlayerJobHost& host, int n)
    {
        const auto& history = host.replacedLoops();
        const auto slot = static_cast<size_t> (n);
        host.loadIntoPlayer (UndoHistory::undoFile (host.undoFolder(), n), 1, history.undoBars[slot], history.undoBpm[slot]);
    }
}

void UndoPlayer::run()
{
    const int s = historyPosition (host).value_or (-1);

    if (s < 0)
        return;

    host.replacedLoops().pendingUndoIndex = s == UndoHistory::numSlots - 1 ? s - 2 : s - 1;
    loadUndoFile (host, s);
}

void RedoPlayer::run()
{
    const auto position = historyPosition (host);

    if (! position.has_value())
        return;

    const int s = *position;

    if (s >= UndoHistory::numSlots - 2 || ! UndoHistory::undoFile (host.undoFolder(), s + 2).existsAsFile())
        return;

    host.replacedLoops().pendingUndoIndex = s + 1;
    loadUndoFile (host, s + 2);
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
        host.copyTakeIntoPlayer (takes.getTakeFile (take), tooShort);

    takes.release (take, AudioRecorder::Holder::handOver);
}

void DeleteFileToUndo::run()
{
    host.keepReplacedLoops();
}

void PlayStep::run()
{
    host.playStepNow (direction);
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
