#pragma once

#include "engine/player/AudioPlayer.h"
#include "engine/processor/LoopPlaybackHost.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace tessaroon
{

/**
    The loop player's two slots and everything the audio thread does with them: the positioning
    and rendering of the current slot's player, the loop boundary (startLoopCycle), the switch to
    a loaded slot, the deferred clear and the hand-over of a finished take.

    Real-time rule. Jobs hold the host's slot lock while they load or convert audio, which can
    take seconds. The audio thread never waits for it: each piece of a block tries to take it
    (PieceAccess) and, when it is busy, plays on with the player it already uses and leaves every
    pending change (switch, clear, take hand-over) for a later block. The player the audio thread
    plays is "pinned": jobs never delete a pinned player but move it aside until the audio thread
    has let go of it, so the audio thread can render it without the lock. The audio thread itself
    never deletes or builds a player and never touches a file.

    Threads:
    - [audio] the block processing's call points and the hand-over entry points;
    - [job] the slot accessors, under the slot lock;
    - [message] prepare and release, while no block runs.
*/
class LoopPlayback
{
public:
    static constexpr int numSlots = 2;

    explicit LoopPlayback (LoopPlaybackHost& owner);
    ~LoopPlayback();

    /** Holds the slot lock, when it was free, for one piece of a block, and carries out at
        its start what waited for it: a prepared take hand-over, a switch or clear left over from
        a busy boundary or a stop. Jobs asked for during the piece are queued when it ends. */
    class PieceAccess
    {
    public:
        explicit PieceAccess (LoopPlayback& playback);
        ~PieceAccess();

    private:
        LoopPlayback& playback;

        JUCE_DECLARE_NON_COPYABLE (PieceAccess)
    };

    //==============================================================================
    // Block processing.

    /** Takes the lock for a piece and services what waited for it. [audio] */
    PieceAccess beginPiece() { return PieceAccess (*this); }
    /** Whether a player plays. [audio] */
    bool hasPlayer() const noexcept { return pinned != nullptr; }
    /** The playing player's total length in samples. [audio] */
    juce::int64 lengthInSamples() const noexcept;
    /** Whether the playing player has reached its loop end. [audio] */
    bool reachedLoopEnd() const noexcept;
    /** The playing player fades in again (a start or a relocation). [audio] */
    void restartFadeIn() noexcept;
    /** The loop boundary: takes over playBars, then carries out a pending clear or switch, else
        restarts the loop; true when a clear or switch was carried out. [audio] */
    bool startLoopCycle (bool force);
    /** The run stopped: a clear or switch that waited for a loop boundary is carried out now (or,
        with the lock busy, at the next block); the loop it replaces keeps the bars it played
        with. [audio] */
    void stopped();
    /** Positions the playing player on the loop grid (with the requested shift) and renders
        [start, start + numSamples) of destination; false when no loop plays. [audio] */
    bool render (juce::AudioBuffer<float>& destination, int start, int numSamples);

    //==============================================================================
    // Hand-over points (Parts of the engine that change the player on the audio thread).

    /** The idle slot becomes current; the replaced loop goes into the undo history. False when
        the lock is busy (the request stays and is retried). [audio, or while no block runs] */
    bool applyPendingSwitch (int previousBars);
    /** The idle slot is emptied and becomes current; the replaced loop goes into the undo
        history. False when the lock is busy (retried). [audio, or while no block runs] */
    bool clearPlayerNow (int previousBars);
    /** A finished take (take `take` of a recorder, whose file is held for the hand-over) goes
        into the player: a job copies it into the idle slot and builds its player, the audio
        thread then switches to it, positioned as if it had started at the take's end. [audio, or
        while no block runs] */
    void requestTakeHandOver (bool tooShort, int recorderIndex, AudioRecorder::Generation take);
    /** Whether requestTakeHandOver keeps another request in this block. [audio] */
    bool hasRoomForTakeHandOver() const noexcept { return numTakeRequests < static_cast<int> (takeRequests.size()); }
    /** Carries out the take hand-over a job prepared for `slot`; false when it must wait for a
        later block. [audio, lock held] */
    bool reloadPlayer (int slot);

    //==============================================================================
    // Slots (jobs, under the slot lock).

    AudioPlayer* getPlayer (int slot) const noexcept { return players[static_cast<size_t> (slot)].get(); }
    /** Replaces a slot's player; the old one is deleted, or kept aside while the audio thread
        still plays it. */
    void setPlayer (int slot, std::unique_ptr<AudioPlayer> player);
    /** Which audio a slot holds: another number each time its player is replaced. [any] */
    juce::int64 getSlotVersion (int slot) const noexcept { return slotVersions[static_cast<size_t> (slot)].load(); }
    /** Deletes the players put aside that the audio thread has let go of. */
    void releaseRetired();
    /** The replaced audio of `slot` leaves it: queued for the undo history as a loop of
        previousBars bars at bpm, or for deletion when it is a take with too little signal; then
        the new loop has taken over in the history (UndoHistory::loopTookOver), also when the slot
        held no player or file. True when file work was queued; false also when the queue is
        full. [under lock] */
    bool keepReplaced (int slot, int previousBars, double bpm);
    /** A prepared take hand-over: its slot's player becomes current at the next block. */
    void prepareTakeHandOver (int slot, int bars);
    /** Drops a prepared take hand-over that the audio thread never took (a host that stopped
        calling the block processing). */
    void cancelTakeHandOver() noexcept { handOverSlot = -1; }

    /** The current player's loop length follows loopBars at the working tempo; skipped while a
        job holds the lock (the next start sets it). [any] */
    void followLoopBars();

    /** The bars of the loop that plays until a pending change replaces it: its own while a busy
        boundary or a stop put the change off, else the loop's. [audio, or a job under the lock] */
    int barsOfOutgoingLoop() const noexcept;

    /** Whether a slot's "playing.wav" holds that slot's audio (not yet moved away). [under lock] */
    std::array<bool, numSlots> slotFileWritten {};

    /** The rate and block size of every player. [message, while no block runs] */
    void prepare (int blockSize, double sampleRate);
    /** Deletes the players (teardown, no block runs and no job is left). */
    void release();

    //==============================================================================
    // What the slots' waveform views are to show.

    /** What became of a slot's audio since its view last looked. */
    enum class SlotChange { none, filled, emptied };
    /** What became of slot's audio since the last call, and clears the mark. Each slot is marked
        on its own wherever its player is replaced or removed, so that a change of one slot never
        hides a change of the other. [message; jobs and the audio thread mark] */
    SlotChange takeSlotChange (int slot) noexcept;

private:
    struct TakeRequest
    {
        bool tooShort = false;
        int recorder = 0;
        AudioRecorder::Generation take = 0;
    };

    void startPiece();
    void endPiece();
    void pin();
    void applyLeftoverChanges();
    void owe (int previousBars) noexcept;
    void askForKeepJob();
    void queueJobsAskedFor();
    void startNewCurrent (juce::int64 elapsed);
    bool retire (std::unique_ptr<AudioPlayer>& player);
    juce::int64 loopLengthInSamples (int bars) const noexcept;
    /** Marks a slot for its view: filled when it holds a player now, else emptied. [job, audio] */
    void markSlotChanged (int slot) noexcept;

    LoopPlaybackHost& host;
    std::array<std::unique_ptr<AudioPlayer>, numSlots> players;
    /** Written by jobs under the lock (setPlayer), read by any thread. */
    std::array<std::atomic<juce::int64>, numSlots> slotVersions {};
    /** The player the audio thread renders; written by the audio thread under the lock. */
    AudioPlayer* pinned = nullptr;
    /** Players replaced while pinned, or by the audio thread; deleted by jobs. Reserved, so the
        audio thread appends without allocating. */
    std::vector<std::unique_ptr<AudioPlayer>> retired;

    /** A boundary or a stop found the lock busy with a switch or clear pending: it is carried out
        later, positioned owedSamples after the boundary, and until then the loop that plays keeps
        its own bars (owedPreviousBars). Written by the audio thread (or where a run ends), read
        by jobs under the lock as well. */
    std::atomic<bool> owed { false };
    std::atomic<int> owedPreviousBars { 1 };

    // Audio thread only.
    bool locked = false;
    bool insidePiece = false;
    juce::int64 owedSamples = 0;
    std::array<TakeRequest, 2> takeRequests;
    int numTakeRequests = 0;
    bool keepJobWanted = false;
    /** Samples played since a requested take hand-over began (-1: none outstanding). */
    juce::int64 handOverElapsed = -1;

    // Under the lock: the take hand-over a job prepared.
    int handOverSlot = -1;
    int handOverBars = -1;

    /** Per slot, what became of its audio: written by whoever changes the slot (under the lock),
        read and cleared by the editor's tick. */
    std::array<std::atomic<SlotChange>, numSlots> slotChanges {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopPlayback)
};

} // namespace tessaroon
