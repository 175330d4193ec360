#pragma once

#include "engine/threads/JobLane.h"
#include "engine/processor/PlayerJobHost.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace tessaroon
{

/**
    The loop player's background jobs, and the saves of a recorder's take. Each runs one action on
    one of the engine's job lanes (or another pool that loads files), in queue order with the
    other jobs of its lane, and is deleted by its pool when it finishes: the take saves on the take
    lane, the rest on the player lane. They reach the engine through its PlayerJobHost, which none
    owns and which outlives its pool's jobs. A job that saves audio runs to its end when the
    engine goes; the others stop (see JobLane).
*/
class PlayerJob : public JobLane::Job
{
public:
    PlayerJob (const juce::String& name, PlayerJobHost& owner, JobLane::AtClose atClose = JobLane::AtClose::stop)
        : PlayerJob (name, owner, owner.loopStamp(), atClose)
    {
    }

    /** A job that carries on the work of one begun under the state `begunUnder`. */
    PlayerJob (const juce::String& name, PlayerJobHost& owner, LoopStamp begunUnder,
               JobLane::AtClose atClose = JobLane::AtClose::stop)
        : JobLane::Job (name, atClose), host (owner), stamp (begunUnder)
    {
    }

    JobStatus runJob() final
    {
        run();
        return jobHasFinished;
    }

protected:
    /** The action. [job] */
    virtual void run() = 0;

    PlayerJobHost& host;
    /** The state the job began under: one set since overtakes it. */
    const LoopStamp stamp;
};

/** Counts a job that changes the player's audio for as long as the job exists, so that an
    offline render can wait until the player it starts with is loaded. */
class PendingLoadCount
{
public:
    explicit PendingLoadCount (std::atomic<int>& counter) : count (counter) { ++count; }
    ~PendingLoadCount() { --count; }

private:
    std::atomic<int>& count;

    JUCE_DECLARE_NON_COPYABLE (PendingLoadCount)
};

/** Loads an audio file into the player. */
class LoadFile : public PlayerJob
{
public:
    LoadFile (PlayerJobHost& owner, const juce::File& fileToLoad, int undoableLoad, double bpmToUse);
    /** The load a job begun under the state `begunUnder` asks for: a state set since overtakes it. */
    LoadFile (PlayerJobHost& owner, const juce::File& fileToLoad, int undoableLoad, double bpmToUse, LoopStamp begunUnder);
    /** Loads a recorder's take (undoable, bars from the current tempo) once the take's own job,
        on the take lane, has closed it. */
    LoadFile (PlayerJobHost& owner, int recorderIndex, const TakeDescription& take);

    const juce::File file;
    /** -1: bars from the current tempo; -2: detect the tempo; above 0: set it. */
    const double bpm;
    /** 1: the replaced loop goes into the undo history. */
    const int undoable;

private:
    void run() override;

    /** The take the file holds: its recorder (-1 for a file that is no take) and generation. */
    const int takeRecorder = -1;
    const juce::int64 takeGeneration = 0;
    const PendingLoadCount counted;
};

/** Converts the players' files to a new sample rate. */
class ResamplePlayers : public PlayerJob
{
public:
    explicit ResamplePlayers (PlayerJobHost& owner);

private:
    void run() override;

    const PendingLoadCount counted;
};

/** Saves the current loop, cut to its bar length, under the next output name. */
class SavePlayer : public PlayerJob
{
public:
    explicit SavePlayer (PlayerJobHost& owner) : PlayerJob ("SavePlayer", owner, JobLane::AtClose::finish) {}

private:
    void run() override;
};

/** Saves the take a Save button was pressed for, whole, under the name of its own bar count and
    tempo: once the take is closed, and whatever the recorder records meanwhile, as the take was
    held for the save when the button was pressed; the job lets go of it. What became of it goes
    to the status line, and the button goes back to off. */
class SaveTakeJob : public PlayerJob
{
public:
    /** Take `take` of recorder `recorder` (0: none recorded); `held`: held (Holder::save) for
        the job, which lets go of it. */
    SaveTakeJob (const juce::String& name, PlayerJobHost& owner, TakeToSave button, int recorder,
                 AudioRecorder::Generation take, bool held);

private:
    void run() override;
    /** Saves the take once it is closed, or says why not. */
    void saveClosedTake();

    const TakeToSave which;
    const int recorderIndex;
    const AudioRecorder::Generation generation;
    const bool heldForSave;
};

/** Saves the take the current take's view showed (rec1Save). */
class SaveBuffer1 : public SaveTakeJob
{
public:
    SaveBuffer1 (PlayerJobHost& owner, int recorder, AudioRecorder::Generation take, bool held)
        : SaveTakeJob ("SaveBuffer1", owner, TakeToSave::current, recorder, take, held)
    {
    }
};

/** Saves the take the previous take's view showed (rec2Save). */
class SaveBuffer2 : public SaveTakeJob
{
public:
    SaveBuffer2 (PlayerJobHost& owner, int recorder, AudioRecorder::Generation take, bool held)
        : SaveTakeJob ("SaveBuffer2", owner, TakeToSave::previous, recorder, take, held)
    {
    }
};

/** Empties the player and its undo history; while a run plays, the empty slot takes over at the
    next loop boundary. */
class ClearPlayer : public PlayerJob
{
public:
    explicit ClearPlayer (PlayerJobHost& owner) : PlayerJob ("ClearPlayer", owner) {}

private:
    void run() override;
};

/** Loads the loop one step back in the undo history; a loaded loop that still waits for the
    loop boundary is taken back instead, for redo. */
class UndoPlayer : public PlayerJob
{
public:
    explicit UndoPlayer (PlayerJobHost& owner) : PlayerJob ("LoadFile", owner) {}

private:
    void run() override;
};

/** Loads the loop one step forward in the undo history; from an undo's loop that still waits for
    the loop boundary, one step forward is the loop that plays, which plays on. */
class RedoPlayer : public PlayerJob
{
public:
    explicit RedoPlayer (PlayerJobHost& owner) : PlayerJob ("LoadFile", owner) {}

private:
    void run() override;
};

/** Copies a finished take, the one named, into the idle player slot and hands its player to the
    audio thread; then lets go of the take's file, which was held for it. */
class CopyFileUpdateThumb : public PlayerJob
{
public:
    CopyFileUpdateThumb (PlayerJobHost& owner, int recorderIndex, AudioRecorder::Generation takeToCopy, bool takeTooShort);

private:
    void run() override;

    int recorder;
    AudioRecorder::Generation take;
    bool tooShort;
};

/** Moves replaced loops into the undo history (or deletes them), in the order they were replaced. */
class DeleteFileToUndo : public PlayerJob
{
public:
    explicit DeleteFileToUndo (PlayerJobHost& owner) : PlayerJob ("DeleteFileToUndo", owner) {}

private:
    void run() override;
};

/** Lists the loop's folder and queues loading the previous or next file. */
class PlayStep : public PlayerJob
{
public:
    PlayStep (PlayerJobHost& owner, int stepDirection) : PlayerJob ("PlayStep", owner), direction (stepDirection) {}

private:
    void run() override;

    int direction;
};

/** Works out the output name shown for the next save (it looks at the output folder), after
    taking the naming settings over when asked. It runs on the take lane, so that every take that
    ends after a change of the naming settings is saved under them, and finishes at teardown for
    the saves queued behind it. */
class RefreshOutputName : public PlayerJob
{
public:
    RefreshOutputName (PlayerJobHost& owner, bool latchNamingFirst)
        : PlayerJob ("RefreshOutputName", owner, JobLane::AtClose::finish), latchNaming (latchNamingFirst)
    {
    }

private:
    void run() override;

    bool latchNaming;
};

/** The player reload of a bulk load (a state or the default settings). */
class ReloadPlayerFromState : public PlayerJob
{
public:
    explicit ReloadPlayerFromState (PlayerJobHost& owner);

private:
    void run() override;

    const PendingLoadCount counted;
};

} // namespace tessaroon
