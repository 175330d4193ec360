#pragma once

#include "engine/player/UndoHistory.h"
#include "engine/processor/JobMailbox.h"
#include "engine/timing/TempoGrid.h"

namespace tessaroon
{

/**
    What the loop player needs from the engine around it: the lock jobs hold, the run's working
    values, the requests for slot changes, and where to report what the player did. The processor
    answers it, so the loop player sits below the processor and can be run without one.

    Threads: as the LoopPlayback call that uses it; the lock and the undo history from any.
*/
class LoopPlaybackHost
{
public:
    virtual ~LoopPlaybackHost() = default;

    /** The lock jobs hold while they change the slots. [any] */
    virtual juce::CriticalSection& slotLock() noexcept = 0;
    /** The history replaced loops go into. [audio, job] */
    virtual UndoHistory& replacedLoops() noexcept = 0;
    /** Asks for a job; never waits. [any] */
    virtual void askForJob (const JobRequest& request) noexcept = 0;

    //==============================================================================
    // The run's working values. [audio, or while no block runs]

    virtual bool isRunning() const noexcept = 0;
    /** The slot that plays. [any] */
    virtual int currentSlot() const noexcept = 0;
    virtual TempoGrid loopGrid() const noexcept = 0;
    virtual double loopBpm() const noexcept = 0;
    /** The loop's length in bars, and the one the next loop boundary takes over. */
    virtual int currentLoopBars() const noexcept = 0;
    virtual int nextLoopBars() const noexcept = 0;
    /** The host's loop point falls in this block. */
    virtual bool hostLoopsInBlock() const noexcept = 0;
    /** The shift in beats asked for, and the one the loop already moved by. */
    virtual int requestedShiftBeats() const noexcept = 0;
    virtual int appliedShiftBeats() const noexcept = 0;

    //==============================================================================
    // Requests the player carries out.

    virtual bool switchRequested() const noexcept = 0;
    virtual bool clearRequested() const noexcept = 0;
    /** The slot whose prepared take hand-over is due, or a negative value. [audio] */
    virtual int takeReloadRequested() const noexcept = 0;
    /** The requested take hand-over was carried out or dropped. [audio] */
    virtual void takeReloadDone() noexcept = 0;

    //==============================================================================
    // What the player did. [audio, or while no block runs]

    /** A loop boundary took over `bars` as the loop's length. */
    virtual void loopBarsTakenOver (int bars) = 0;
    /** The loop's audio moved by `beats` to reach the shift `requested`; its beats move with it. */
    virtual void shiftApplied (int requested, int beats) noexcept = 0;
    /** The current slot plays at `samples` into its loop. */
    virtual void playPositionShown (juce::int64 samples) noexcept = 0;
    /** `slot` became current by a switch. */
    virtual void switchedTo (int slot) noexcept = 0;
    /** The loop was cleared; the empty `slot` became current. */
    virtual void clearedTo (int slot) = 0;
    /** A take of `bars` bars (0: unknown) in `slot` became current. */
    virtual void takeLoadedTo (int slot, int bars) = 0;
    /** A take hand-over was asked for: the new loop counts from the take's end. */
    virtual void takeHandOverRequested() = 0;
};

} // namespace tessaroon
