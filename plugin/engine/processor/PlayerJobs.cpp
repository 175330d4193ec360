#include "engine/processor/PlayerJobs.h"

#include "engine/player/LoopFiles.h"
#include "engine/processor/MyPluginProcessor.h"

#include <optional>

namespace tessaroon
{

using P = MyPluginProcessor;

namespace
{
    /** The output quality option the savers pass to the WAV writer. */
    constexpr int saveQuality = 1;

    void notify (P& p, int index)
    {
        p.getParam (index)->notifyValueChanged (false, PluginParameters::ChangeSource::program);
    }

    /** Samples of `bars` bars at the working tempo and time signature; -1 when they are not set. */
    juce::int64 barsInSamples (const P& p, int bars)
    {
        const auto grid = p.workingGrid();
        return grid.isValid() ? grid.nearestSamplesForBars (bars) : -1;
    }

    /** Audio that was there to save could not be written: the log and the host's status say why. */
    void reportNotSaved (P& p, const juce::File& target)
    {
        const auto folder = target.getParentDirectory();
        const auto why = ! folder.isDirectory()   ? "its folder is missing and cannot be made"
                         : ! folder.hasWriteAccess() ? "its folder cannot be written to"
                                                     : "writing failed (the disk may be full)";
        const auto message = "not saved to " + target.getFullPathName() + ": " + why;
        juce::Logger::writeToLog ("Save: " + message);
        p.setStatusText ("Audio " + message);
    }

    /** Writes the first `length` samples of source (all of it for -1) under the output name for
        bars and bpm. Returns the file written, or none when there was nothing to write; a name
        claimed for nothing is given back. */
    juce::File saveAudio (P& p, const juce::File& source, int bars, double bpm, juce::int64 length)
    {
        const auto target = p.claimOutputFile (p.getOutputFolder (bpm), bars, p.overwrite, bpm);

        if (target == juce::File())
            return {};

        const std::unique_ptr<juce::AudioFormatReader> reader (p.formatManager.createReaderFor (source));
        const auto available = reader != nullptr ? reader->lengthInSamples : 0;
        const auto count = length < 0 ? available : juce::jmin (length, available);
        // Nothing to save makes no file: an empty WAV under an output name helps nobody.
        const bool written = count > 0 && copyAudioReplacing (*reader, target, count, saveQuality);

        if (count > 0 && ! written)
            reportNotSaved (p, target);

        if (! written && ! p.overwrite && target.existsAsFile() && target.getSize() == 0)
            target.deleteFile();

        return written ? target : juce::File();
    }

    /** Saves a recorder's take under the name for bars and its tempo, cut to `bars` bars. A take
        whose length cannot be worked out (tempo or time signature not set) is saved whole. */
    void saveTake (P& p, int recorder, int bars)
    {
        const auto take = p.describeTake (recorder);
        saveAudio (p, take.file, bars, take.bpm, barsInSamples (p, bars));
        p.updateOutputFile();
    }
}

//==============================================================================
LoadFile::LoadFile (MyPluginProcessor& owner, const juce::File& fileToLoad, int undoableLoad, double bpmToUse)
    : PlayerJob ("LoadFile", owner), file (fileToLoad), bpm (bpmToUse), undoable (undoableLoad),
      counted (owner.pendingLoads)
{
}

void LoadFile::run()
{
    auto toLoad = file;
    processor.loadFile (toLoad, nullptr, undoable, -1, bpm);
}

ResamplePlayers::ResamplePlayers (MyPluginProcessor& owner)
    : PlayerJob ("ResamplePlayers", owner), counted (owner.pendingLoads)
{
}

void ResamplePlayers::run()
{
    processor.resamplePlayers();
}

void SavePlayer::run()
{
    auto& p = processor;
    // Held so that no load replaces the slot's file while it is read.
    const juce::ScopedLock sl (p.lock);
    const int slot = p.currentPlayer;

    if (p.loopPlayback.getPlayer (slot) == nullptr)
        return;

    const int bars = p.loopBars;
    const auto saved = saveAudio (p, p.playerFile (slot), bars, p.currentBpm, barsInSamples (p, bars));

    // Only a file that holds the loop becomes its name.
    if (saved != juce::File())
    {
        p.setPlayerFileName (saved.getFullPathName());
        notify (p, P::playerFileNameIndex);
    }

    p.updateOutputFile();
}

void SaveBuffer1::run()
{
    auto& p = processor;
    saveTake (p, p.currentRecorder, p.takeBars);
    p.clearToggle (p.rec1Save, P::rec1SaveIndex);
}

void SaveBuffer2::run()
{
    auto& p = processor;
    const int recorder = 1 - p.currentRecorder;
    saveTake (p, recorder, p.describeTake (recorder).bars);
    p.clearToggle (p.rec2Save, P::rec2SaveIndex);
}

void ClearPlayer::run()
{
    auto& p = processor;
    const juce::ScopedLock sl (p.lock);
    auto& slots = p.loopPlayback;

    p.playerSwitchPending = false;
    slots.releaseRetired();
    p.keepReplacedLoops();

    const int current = p.currentPlayer;
    const int idle = 1 - current;
    p.playerSourceFiles[static_cast<size_t> (idle)] = juce::File();
    slots.setPlayer (idle, nullptr);
    p.setSlotFileName (idle, {});
    p.playerFile (idle).deleteFile();
    slots.slotFileWritten[static_cast<size_t> (idle)] = false;
    p.lastLoadedPlayer = -1;

    p.setPlayerFileContent ({});

    p.playBars = 1;
    notify (p, P::playBarsIndex);

    if (! p.running)
        p.loopBars = 1;

    // The history goes before the switch is asked for: a boundary in between keeps the cleared
    // loop as the history's one entry instead of having it wiped.
    p.undoHistory.wipe (p.undoFolder());
    p.playerSwitchPending = true;

    if (! p.playing)
    {
        p.playerSwitchPending = false;
        p.currentPlayer = idle;
        p.undoHistory.fileJobBusy = true;
        p.playerFile (current).deleteFile();
        p.undoHistory.fileJobBusy = false;
        slots.slotFileWritten[static_cast<size_t> (current)] = false;
        p.setPlayerFileName ({});
    }
}

namespace
{
    /** The history position an undo or redo starts from, after the replaced loops went into the
        history; nullopt while a file job is busy with it. */
    std::optional<int> historyPosition (MyPluginProcessor& p)
    {
        auto& history = p.undoHistory;

        if (history.fileJobBusy)
            return std::nullopt;

        p.keepReplacedLoops();
        const int pending = history.pendingUndoIndex;
        return pending != -2 ? pending : history.undoIndex.load();
    }
}

void UndoPlayer::run()
{
    auto& p = processor;
    auto& history = p.undoHistory;
    const int s = historyPosition (p).value_or (-1);

    if (s < 0)
        return;

    history.pendingUndoIndex = s == UndoHistory::numSlots - 1 ? s - 2 : s - 1;
    auto file = UndoHistory::undoFile (p.undoFolder(), s);
    p.loadFile (file, nullptr, 1, history.undoBars[static_cast<size_t> (s)], history.undoBpm[static_cast<size_t> (s)]);
}

void RedoPlayer::run()
{
    auto& p = processor;
    auto& history = p.undoHistory;
    const auto position = historyPosition (p);

    if (! position.has_value())
        return;

    const int s = *position;
    auto file = UndoHistory::undoFile (p.undoFolder(), s + 2);

    if (s >= UndoHistory::numSlots - 2 || ! file.existsAsFile())
        return;

    history.pendingUndoIndex = s + 1;
    p.loadFile (file, nullptr, 1, history.undoBars[static_cast<size_t> (s + 2)], history.undoBpm[static_cast<size_t> (s + 2)]);
}

CopyFileUpdateThumb::CopyFileUpdateThumb (MyPluginProcessor& owner, int recorderIndex, bool takeTooShort)
    : PlayerJob ("CopyFile", owner), recorder (recorderIndex), tooShort (takeTooShort)
{
}

void CopyFileUpdateThumb::run()
{
    processor.copyTakeIntoPlayer (processor.describeTake (recorder).file, tooShort);
}

void DeleteFileToUndo::run()
{
    processor.keepReplacedLoops();
}

void PlayStep::run()
{
    processor.playStepNow (direction);
}

void RefreshOutputName::run()
{
    if (latchNaming)
        processor.latchNamingSettings();

    processor.updateOutputFile();
}

ReloadPlayerFromState::ReloadPlayerFromState (MyPluginProcessor& owner)
    : PlayerJob ("ReloadPlayerFromState", owner), counted (owner.pendingLoads)
{
}

void ReloadPlayerFromState::run()
{
    processor.reloadPlayerFromState();
}

} // namespace tessaroon
