#pragma once

#include "engine/files/OutputNaming.h"
#include "engine/player/UndoHistory.h"
#include "engine/recording/AudioRecorder.h"
#include "engine/timing/TempoGrid.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <optional>

namespace tessaroon
{

/** What a saved take is read from and named after. */
struct TakeDescription
{
    juce::File file;
    int bars = 1;
    double bpm = -1.0;
    juce::int64 generation = 0; ///< the take's number in its recorder; 0 for none
};

/** Counts the states set on the engine: what began under an earlier count is overtaken. */
using LoopStamp = juce::uint32;

/** What becomes of a loaded loop withdrawn before it played: kept where redo finds it, or dropped. */
enum class Withdrawn
{
    keptForRedo,
    dropped
};

/** Which take a take save writes: the current recorder's (rec1Save) or the other one's (rec2Save). */
enum class TakeToSave
{
    current,
    previous
};

/**
    What the loop player's jobs need from the engine around them: the slot lock and the slots,
    the run's working values, the engine's own loading work, output names, and where to report
    what the jobs did. The processor answers it, so the jobs sit below the processor and can be
    run without one.

    Threads: every call comes from the thread that runs the job (the engine's job pool, or another
    pool that loads files), never from the audio thread. Calls tagged [under lock] are made while
    the job holds slotLock.
*/
class PlayerJobHost
{
public:
    virtual ~PlayerJobHost() = default;

    //==============================================================================
    // The slot lock, the history and the run's working values (as the loop player sees them).

    /** The lock jobs hold while they change the slots. [any] */
    virtual juce::CriticalSection& slotLock() noexcept = 0;
    /** The lock a state holds while it sets the parameters and takes its stamp: a job holding it
        finds a state either wholly set or not begun. Taken after slotLock. [any] */
    virtual juce::CriticalSection& stateChangeLock() noexcept = 0;
    /** The player's undo history. [any] */
    virtual UndoHistory& replacedLoops() noexcept = 0;
    /** Whether the run plays. [any] */
    virtual bool isRunning() const noexcept = 0;
    /** The slot that plays. [any] */
    virtual int currentSlot() const noexcept = 0;
    /** The working tempo and time signature at the current rate. [any] */
    virtual TempoGrid loopGrid() const noexcept = 0;
    virtual double loopBpm() const noexcept = 0;
    /** The loop's length in bars. */
    virtual int currentLoopBars() const noexcept = 0;

    /** The stamp of the latest state. [any] */
    virtual LoopStamp loopStamp() const noexcept = 0;
    /** Counts the jobs that change the player's audio while they exist. [any] */
    virtual std::atomic<int>& pendingLoadCount() noexcept = 0;

    //==============================================================================
    // The engine's loading work, run by the jobs. [job]

    /** Loads `file` into the player (see MyPluginProcessor::loadFile) under `stamp`. */
    virtual void loadIntoPlayer (const juce::File& file, int undoable, int bars, double bpm, LoopStamp stamp) = 0;
    /** Converts the players' files to the current rate. */
    virtual void resamplePlayers() = 0;
    /** Copies a finished take into the idle slot and hands its player to the audio thread. */
    virtual void copyTakeIntoPlayer (const juce::File& take, bool tooShort, LoopStamp stamp) = 0;
    /** Waits until take `generation` of recorder `recorderIndex` is closed (its save runs on
        another lane); false when it never was, could not be written, or the job is asked to stop. */
    virtual bool waitForTake (int recorderIndex, juce::int64 generation) = 0;
    /** Moves the replaced loops waiting in the history's queue into their undo files. */
    virtual void keepReplacedLoops() = 0;
    /** Loads undo file n with the bars and tempo it was kept with; once its loop takes over, the
        history stands at `position`. [under lock] */
    virtual void loadFromHistory (int n, int position, LoopStamp stamp) = 0;
    /** Lists the loop's folder and queues loading its previous (-1) or next (+1) file, under
        the stamp of the step. */
    virtual void playStepNow (int direction, LoopStamp stamp) = 0;
    /** Takes the naming settings over. */
    virtual void latchNamingSettings() = 0;
    /** Works out the output name shown for the next save. */
    virtual void updateOutputFile() = 0;
    /** The player reload a bulk load asked for. */
    virtual void reloadPlayerFromState() = 0;

    //==============================================================================
    // Slots. [under lock]

    /** Takes slotLock for a change of the slots, once the audio thread has taken over a take a
        job prepared for it (waiting for that without the lock). The caller exits slotLock. [job] */
    virtual void enterLockForSlotChange() = 0;
    virtual bool slotHasPlayer (int slot) const noexcept = 0;
    /** Whether a loaded loop waits in the idle slot to take over at the next loop boundary. */
    virtual bool loopWaits() const noexcept = 0;
    /** The loop waiting in the idle slot leaves it without playing; the loop that plays goes on
        with its own bars and tempo. */
    virtual void withdrawWaitingLoop (Withdrawn how) = 0;
    /** "playing.wav" of a slot. [any] */
    virtual juce::File playerFile (int slot) const = 0;
    /** Where the undo files live. [any] */
    virtual juce::File undoFolder() const = 0;
    /** Starts a change of the slots: a switch no longer waits, players the audio thread let go
        of are deleted and replaced loops leave the slot files. */
    virtual void beginSlotChange() = 0;
    /** Empties a slot (no player, no loop); returns its "playing.wav". */
    virtual juce::File emptyIdleSlot (int slot, LoopStamp stamp) = 0;
    /** Whether the idle slot waits to become current at the next loop boundary. */
    virtual void setSwitchPending (bool pending) noexcept = 0;
    /** `slot` becomes current at once (no run plays); the editor shows its loop. */
    virtual void makeCurrent (int slot) noexcept = 0;
    /** Deletes a slot's "playing.wav" that nothing keeps. */
    virtual void discardSlotFile (int slot) = 0;
    /** The loop is gone: one bar to play. */
    virtual void loopCleared() = 0;

    //==============================================================================
    // Saving. [job]

    virtual juce::AudioFormatManager& audioFormats() noexcept = 0;
    /** Claims the output name for audio of `bars` bars at `bpm`; with overwrite, the plain name
        is returned as it is; or why none could be claimed. */
    virtual OutputClaim claimSaveFile (int bars, double bpm, bool overwrite) = 0;
    /** Whether saves replace an existing name instead of numbering a free one. */
    virtual bool overwritesOutput() const noexcept = 0;
    /** Recorder 0 or 1. [job] */
    virtual AudioRecorder& takeRecorder (int recorderIndex) noexcept = 0;
    /** Take `generation` of a recorder, named by its own bar count and tempo; nothing when its
        file is no longer kept. */
    virtual std::optional<TakeDescription> describeTake (int recorderIndex, juce::int64 generation) const = 0;
    /** The loop was saved as `file`, which becomes its name (and it the project's). */
    virtual void loopSavedAs (const juce::File& file, LoopStamp stamp) = 0;
    /** A save request is done, whatever became of it: its toggle goes back to off. */
    virtual void takeSaveDone (TakeToSave which) = 0;
    /** Audio that was there to save was not; `message` says where and why. */
    virtual void saveFailed (const juce::String& message) = 0;
    /** What a save did: the file it wrote, or that there was nothing to save. */
    virtual void reportSave (const juce::String& message) = 0;
};

/** Holds a host's slot lock for a change of the slots (PlayerJobHost::enterLockForSlotChange). [job] */
class SlotChangeScope
{
public:
    explicit SlotChangeScope (PlayerJobHost& owner) : host (owner) { host.enterLockForSlotChange(); }
    ~SlotChangeScope() { host.slotLock().exit(); }

private:
    PlayerJobHost& host;

    JUCE_DECLARE_NON_COPYABLE (SlotChangeScope)
};

} // namespace tessaroon
