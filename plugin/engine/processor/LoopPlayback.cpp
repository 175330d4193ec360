#include "engine/processor/LoopPlayback.h"

#include "engine/timing/TempoLatch.h"
#include "engine/dsp/Rounding.h"

namespace tessaroon
{

using tessaroon::canRun;
using tessaroon::dsp::floorMod;
using tessaroon::dsp::nearest;

namespace
{
    /** Players the audio thread can put aside without allocating. */
    constexpr size_t retiredCapacity = 8;
}

LoopPlayback::LoopPlayback (LoopPlaybackHost& owner) : host (owner)
{
    retired.reserve (retiredCapacity);
}

LoopPlayback::~LoopPlayback() = default;

//==============================================================================
LoopPlayback::PieceAccess::PieceAccess (LoopPlayback& owner) : playback (owner)
{
    playback.startPiece();
}

LoopPlayback::PieceAccess::~PieceAccess()
{
    playback.endPiece();
}

void LoopPlayback::startPiece()
{
    insidePiece = true;
    locked = host.slotLock().tryEnter();

    if (! locked)
        return;

    pin();

    const int reopen = host.takeReloadRequested();

    if (reopen >= 0 && reloadPlayer (reopen))
        host.takeReloadDone();

    applyLeftoverChanges();
}

void LoopPlayback::endPiece()
{
    if (locked)
        host.slotLock().exit();

    locked = false;
    insidePiece = false;
    queueJobsAskedFor();
}

void LoopPlayback::queueJobsAskedFor()
{
    // Queued after the jobs the rest of the block queued, so a take's own closing job runs first.
    for (int i = 0; i < numTakeRequests; ++i)
    {
        const auto& request = takeRequests[static_cast<size_t> (i)];
        host.askForJob (JobRequest::handOver (request.recorder, request.take, request.tooShort));
    }

    numTakeRequests = 0;

    if (keepJobWanted)
    {
        keepJobWanted = false;
        host.askForJob (JobRequest::of (JobRequest::Kind::keepReplacedLoops));
    }
}

void LoopPlayback::pin()
{
    auto* current = players[static_cast<size_t> (host.currentSlot())].get();

    if (current == pinned)
        return;

    // A job switched slots while a run was starting: the new loop takes over in place.
    if (current != nullptr && pinned != nullptr && host.isRunning())
    {
        current->setNextReadPosition (pinned->getNextReadPosition());
        current->restartFade();
    }

    pinned = current;
}

void LoopPlayback::applyLeftoverChanges()
{
    const bool clear = host.clearRequested();
    const bool switching = host.switchRequested();

    // The loop that plays crosses into another at its end only while a switch to that one waits:
    // a state or a clear may have withdrawn the load its crossfade was prepared for.
    if (pinned != nullptr && (clear || ! switching))
        pinned->tailPending = pinned->tailStarted = false;

    if (! clear && ! switching)
    {
        owed = false;
        return;
    }

    // Stopped, a change waits for nothing; running, only one that a busy boundary put off.
    const bool running = host.isRunning();

    if (running && ! owed)
        return;

    const int previousBars = barsOfOutgoingLoop();
    const bool done = clear ? clearPlayerNow (previousBars) : applyPendingSwitch (previousBars);

    if (done && running)
        startNewCurrent (owedSamples);
}

void LoopPlayback::owe (int previousBars) noexcept
{
    // A later boundary passed while the change still waits: the loop that plays on is the same.
    if (! owed)
        owedPreviousBars = previousBars;

    owed = true;
    owedSamples = 0;
}

int LoopPlayback::barsOfOutgoingLoop() const noexcept
{
    return owed ? owedPreviousBars.load() : host.currentLoopBars();
}

//==============================================================================
juce::int64 LoopPlayback::lengthInSamples() const noexcept
{
    return pinned != nullptr ? pinned->getTotalLength() : 0;
}

bool LoopPlayback::reachedLoopEnd() const noexcept
{
    return pinned != nullptr && pinned->getNextReadPosition() >= pinned->loopLength.load();
}

void LoopPlayback::restartFadeIn() noexcept
{
    if (pinned != nullptr)
        pinned->restartFade();
}

juce::int64 LoopPlayback::loopLengthInSamples (int bars) const noexcept
{
    const auto grid = host.loopGrid();

    if (! grid.isValid() || bars < 1)
        return 0;

    return grid.nearestSamplesForBars (bars);
}

void LoopPlayback::followLoopBars()
{
    const juce::ScopedTryLock sl (host.slotLock());
    const auto length = loopLengthInSamples (host.currentLoopBars());

    if (sl.isLocked() && length > 0)
        if (auto& current = players[static_cast<size_t> (host.currentSlot())])
            current->loopLength = length;
}

bool LoopPlayback::startLoopCycle (bool force)
{
    const int previousBars = host.currentLoopBars();
    const int bars = host.nextLoopBars();
    const bool barsChange = force || previousBars != bars;

    if (barsChange)
        host.loopBarsTakenOver (bars);

    const bool clear = host.clearRequested();

    if (clear || host.switchRequested())
    {
        if (clear ? clearPlayerNow (previousBars) : applyPendingSwitch (previousBars))
            return true;

        // The loop that plays on until the change is made keeps its own length.
        owe (previousBars);
    }
    else if (const auto length = loopLengthInSamples (bars); barsChange && pinned != nullptr && length > 0)
    {
        pinned->loopLength = length;
    }

    if (pinned != nullptr)
        pinned->setNextReadPosition (0);

    return false;
}

void LoopPlayback::stopped()
{
    handOverElapsed = -1;

    const bool clear = host.clearRequested();

    if (! clear && ! host.switchRequested())
        return;

    // With the lock busy the change stays pending and owed: the loop that plays keeps its own
    // bars, which the run's end is about to take over, and the next stopped block carries it out.
    const int previousBars = barsOfOutgoingLoop();

    if (! (clear ? clearPlayerNow (previousBars) : applyPendingSwitch (previousBars)))
        owe (previousBars);
}

bool LoopPlayback::render (juce::AudioBuffer<float>& destination, int start, int numSamples)
{
    if (owed)
        owedSamples += numSamples;

    if (handOverElapsed >= 0)
        handOverElapsed += numSamples;

    const auto length = loopLengthInSamples (barsOfOutgoingLoop());

    // Audio at another rate than the host's (a loop whose conversion failed) would play off in
    // speed and pitch.
    if (pinned == nullptr || length <= 0 || ! pinned->holdsAudioAt (host.loopGrid().sampleRate))
        return false;

    auto position = pinned->getNextReadPosition();
    const int requested = host.requestedShiftBeats();
    const int shift = requested - host.appliedShiftBeats();

    if (shift != 0)
    {
        pinned->restartFade();
        position += nearest (host.loopGrid().samplesForBeats (shift));
        host.shiftApplied (requested, shift);
    }

    // Shifts add up without bound.
    position = floorMod (position, length);
    pinned->setNextReadPosition (position);
    host.playPositionShown (position);
    pinned->renderBlock (destination, start, numSamples, host.hostLoopsInBlock(), locked);
    return true;
}

//==============================================================================
bool LoopPlayback::keepReplaced (int slot, int previousBars, double bpm)
{
    auto& history = host.replacedLoops();
    const auto& outgoing = players[static_cast<size_t> (slot)];
    auto& written = slotFileWritten[static_cast<size_t> (slot)];

    if (outgoing == nullptr || ! written)
    {
        history.loopTookOver();
        return false;
    }

    if (outgoing->fromTake)
    {
        if (! history.discard (slot))
            return false;

        history.loopTookOver();
    }
    else if (! history.keep (slot, previousBars, bpm))
    {
        return false;
    }

    written = false;
    return true;
}

void LoopPlayback::askForKeepJob()
{
    keepJobWanted = true;

    if (! insidePiece)
        queueJobsAskedFor();
}

bool LoopPlayback::applyPendingSwitch (int previousBars)
{
    const juce::ScopedTryLock sl (host.slotLock());

    if (! sl.isLocked() || ! host.switchRequested() || ! host.replacedLoops().hasRoom())
        return false;

    const int old = host.currentSlot();
    const int now = 1 - old;
    auto* outgoing = players[static_cast<size_t> (old)].get();
    const bool crossfaded = outgoing != nullptr && outgoing->tailStarted;

    if (outgoing != nullptr)
        outgoing->tailPending = outgoing->tailStarted = false;

    if (keepReplaced (old, previousBars, host.loopBpm()))
        askForKeepJob();

    owed = false;
    host.switchedTo (now);
    pinned = players[static_cast<size_t> (now)].get();

    if (pinned != nullptr)
    {
        pinned->setNextReadPosition (0);

        // The crossfade already led into the new loop; without it the new loop fades in.
        if (crossfaded)
            pinned->fadeCounter = 0;
        else
            pinned->restartFade();
    }

    return true;
}

bool LoopPlayback::clearPlayerNow (int previousBars)
{
    const juce::ScopedTryLock sl (host.slotLock());

    if (! sl.isLocked() || ! host.clearRequested() || ! host.replacedLoops().hasRoom() || retired.size() >= retired.capacity())
        return false;

    const int old = host.currentSlot();
    const int idle = 1 - old;
    retire (players[static_cast<size_t> (idle)]);
    slotFileWritten[static_cast<size_t> (idle)] = false;
    markSlotChanged (idle);
    // An undo or redo's loop that waited there goes, and with it its position.
    host.replacedLoops().dropPendingUndoIndex();

    if (keepReplaced (old, previousBars, host.loopBpm()))
        askForKeepJob();

    owed = false;
    pinned = nullptr;
    host.clearedTo (idle);
    return true;
}

void LoopPlayback::requestTakeHandOver (bool tooShort, int recorderIndex, AudioRecorder::Generation take)
{
    // The new loop counts its samples from the take's end.
    handOverElapsed = 0;

    if (hasRoomForTakeHandOver())
        takeRequests[static_cast<size_t> (numTakeRequests++)] = { tooShort, recorderIndex, take };

    host.takeHandOverRequested();

    if (! insidePiece)
        queueJobsAskedFor();
}

void LoopPlayback::prepareTakeHandOver (int slot, int bars)
{
    handOverSlot = slot;
    handOverBars = bars;
}

bool LoopPlayback::reloadPlayer (int slot)
{
    if (handOverSlot != slot || players[static_cast<size_t> (slot)] == nullptr)
    {
        handOverSlot = -1;
        return true;
    }

    if (! host.replacedLoops().hasRoom())
        return false;

    handOverSlot = -1;

    if (keepReplaced (host.currentSlot(), host.currentLoopBars(), host.loopBpm()))
        askForKeepJob();

    host.takeLoadedTo (slot, juce::jmax (0, handOverBars));

    owed = false;
    pinned = players[static_cast<size_t> (slot)].get();
    startNewCurrent (juce::jmax<juce::int64> (0, handOverElapsed));
    return true;
}

void LoopPlayback::startNewCurrent (juce::int64 elapsed)
{
    if (pinned == nullptr)
        return;

    const auto length = pinned->loopLength.load();
    pinned->setNextReadPosition (length > 0 ? floorMod (elapsed, length) : 0);

    // Joined after its start: it fades in where it stands.
    if (elapsed > 0)
        pinned->restartFade();
}

//==============================================================================
void LoopPlayback::setPlayer (int slot, std::unique_ptr<AudioPlayer> player)
{
    auto& holder = players[static_cast<size_t> (slot)];

    if (holder != nullptr && holder.get() == pinned)
        retired.push_back (std::move (holder));

    holder = std::move (player);
    ++slotVersions[static_cast<size_t> (slot)];
    markSlotChanged (slot);
}

void LoopPlayback::markSlotChanged (int slot) noexcept
{
    const bool filled = players[static_cast<size_t> (slot)] != nullptr;
    slotChanges[static_cast<size_t> (slot)] = filled ? SlotChange::filled : SlotChange::emptied;
}

LoopPlayback::SlotChange LoopPlayback::takeSlotChange (int slot) noexcept
{
    return slotChanges[static_cast<size_t> (slot)].exchange (SlotChange::none);
}

void LoopPlayback::releaseRetired()
{
    retired.erase (std::remove_if (retired.begin(), retired.end(), [this] (const auto& player) { return player.get() != pinned; }),
                   retired.end());
}

bool LoopPlayback::retire (std::unique_ptr<AudioPlayer>& player)
{
    if (player == nullptr)
        return true;

    if (retired.size() >= retired.capacity())
        return false;

    retired.push_back (std::move (player));
    return true;
}

void LoopPlayback::prepare (int blockSize, double sampleRate)
{
    // A job converting the players holds the lock; the players it builds take the new rate.
    const juce::ScopedTryLock sl (host.slotLock());

    if (! sl.isLocked())
        return;

    for (auto& player : players)
        if (player != nullptr)
            player->prepareToPlay (blockSize, sampleRate);

    releaseRetired();
}

void LoopPlayback::release()
{
    const juce::ScopedLock sl (host.slotLock());
    pinned = nullptr;
    retired.clear();

    for (auto& player : players)
        player.reset();
}

} // namespace tessaroon
