#include "engine/processor/LoopPlayback.h"

#include "engine/processor/MyPluginProcessor.h"
#include "engine/timing/TempoLatch.h"
#include "engine/dsp/Rounding.h"

namespace tessaroon
{

using tessaroon::canRun;
using tessaroon::dsp::nearest;

namespace
{
    /** Players the audio thread can put aside without allocating. */
    constexpr size_t retiredCapacity = 8;

    /** The remainder of value / modulus in [0, modulus), also for negative values: shifts add up
        without bound. */
    juce::int64 floorMod (juce::int64 value, juce::int64 modulus) noexcept
    {
        const auto remainder = value % modulus;
        return remainder < 0 ? remainder + modulus : remainder;
    }
}

LoopPlayback::LoopPlayback (MyPluginProcessor& owner) : processor (owner)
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
    locked = processor.lock.tryEnter();

    if (! locked)
        return;

    pin();

    const int reopen = processor.pendingPlayerIndex;

    if (reopen >= 0 && reloadPlayer (reopen))
        processor.pendingPlayerIndex = -2;

    applyLeftoverChanges();
}

void LoopPlayback::endPiece()
{
    if (locked)
        processor.lock.exit();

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
        processor.requestJob (JobRequest::of (JobRequest::Kind::copyTakeToPlayer, request.recorder, request.tooShort));
    }

    numTakeRequests = 0;

    if (keepJobWanted)
    {
        keepJobWanted = false;
        processor.requestJob (JobRequest::of (JobRequest::Kind::keepReplacedLoops));
    }
}

void LoopPlayback::pin()
{
    auto* current = players[static_cast<size_t> (processor.currentPlayer.load())].get();

    if (current == pinned)
        return;

    // A job switched slots while a run was starting: the new loop takes over in place.
    if (current != nullptr && pinned != nullptr && processor.playing)
    {
        current->setNextReadPosition (pinned->getNextReadPosition());
        current->restartFade();
    }

    pinned = current;
}

void LoopPlayback::applyLeftoverChanges()
{
    const bool clear = processor.clearPlayerPending;

    if (! clear && ! processor.playerSwitchPending)
    {
        owed = false;
        return;
    }

    // Stopped, a change waits for nothing; running, only one that a busy boundary put off.
    if (processor.playing && ! owed)
        return;

    const int previousBars = processor.playing ? owedPreviousBars : processor.loopBars;
    const bool done = clear ? clearPlayerNow (previousBars) : applyPendingSwitch (previousBars);

    if (done && processor.playing)
        startNewCurrent (owedSamples);

    if (done)
        owed = false;
}

void LoopPlayback::owe (int previousBars) noexcept
{
    owed = true;
    owedSamples = 0;
    owedPreviousBars = previousBars;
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

juce::int64 LoopPlayback::loopLengthInSamples() const noexcept
{
    const auto& p = processor;

    const auto grid = p.workingGrid();

    if (! grid.isValid() || p.loopBars < 1)
        return 0;

    return grid.nearestSamplesForBars (p.loopBars);
}

void LoopPlayback::followLoopBars()
{
    const juce::ScopedTryLock sl (processor.lock);
    const auto length = loopLengthInSamples();

    if (sl.isLocked() && length > 0)
        if (auto& current = players[static_cast<size_t> (processor.currentPlayer.load())])
            current->loopLength = length;
}

bool LoopPlayback::startLoopCycle (bool force)
{
    auto& p = processor;
    const int previousBars = p.loopBars;

    if (force || p.loopBars != p.playBars)
    {
        p.loopBars = p.playBars;
        const auto length = loopLengthInSamples();

        if (pinned != nullptr && length > 0)
            pinned->loopLength = length;

        if (p.playerLoaded.exchange (false))
        {
            p.recBars = p.takeBars = p.loopBars;
            p.notifyParam (MyPluginProcessor::recBarsIndex, false);
            p.takeBeatCounter = p.loopBeatCounter;
            p.refreshOutputFile();
        }

        p.setPlayingViewRanges (p.loopSeconds());
    }

    if (p.clearPlayerPending || p.playerSwitchPending)
    {
        if (p.clearPlayerPending ? clearPlayerNow (previousBars) : applyPendingSwitch (previousBars))
            return true;

        owe (previousBars);
    }

    if (pinned != nullptr)
        pinned->setNextReadPosition (0);

    return false;
}

void LoopPlayback::stopped (int loopBars)
{
    owed = false;
    handOverElapsed = -1;

    // With the lock busy the change stays pending; the next stopped block carries it out.
    if (processor.clearPlayerPending)
        clearPlayerNow (loopBars);
    else if (processor.playerSwitchPending)
        applyPendingSwitch (loopBars);
}

bool LoopPlayback::render (juce::AudioBuffer<float>& destination, int start, int numSamples)
{
    auto& p = processor;

    if (owed)
        owedSamples += numSamples;

    if (handOverElapsed >= 0)
        handOverElapsed += numSamples;

    const auto length = loopLengthInSamples();

    if (pinned == nullptr || length <= 0)
        return false;

    auto position = pinned->getNextReadPosition();
    const int requested = p.requestedShift;
    const int shift = requested - p.appliedShift;

    if (shift != 0)
    {
        pinned->restartFade();
        position += nearest (p.workingGrid().samplesForBeats (shift));

        // The loop's beats move with its audio, so it still restarts where its first beat now falls.
        const int beatsPerLoop = p.loopBars * p.currentTimeSigNum;

        if (beatsPerLoop >= 1)
            p.loopBeatCounter = static_cast<int> (floorMod (p.loopBeatCounter + shift, beatsPerLoop));

        p.appliedShift = requested;
    }

    position = floorMod (position, length);
    pinned->setNextReadPosition (position);
    showPlayPosition (position);
    pinned->renderBlock (destination, start, numSamples, p.hostLoopEnd, locked);
    return true;
}

void LoopPlayback::showPlayPosition (juce::int64 position) const noexcept
{
    if (auto& view = processor.playingThumbnails[static_cast<size_t> (processor.currentPlayer.load())])
        view->setPlayPosition (static_cast<double> (position) / processor.sampleRate);
}

//==============================================================================
bool LoopPlayback::keepReplaced (int slot, int previousBars, double bpm, bool applyPendingUndo)
{
    auto& history = processor.undoHistory;
    const auto& outgoing = players[static_cast<size_t> (slot)];
    auto& written = slotFileWritten[static_cast<size_t> (slot)];

    if (outgoing == nullptr || ! written)
    {
        history.applyPendingUndoIndex();
        return false;
    }

    if (outgoing->fromTake)
    {
        if (! history.discard (slot))
            return false;

        history.applyPendingUndoIndex();
    }
    else if (! history.keep (slot, previousBars, bpm, applyPendingUndo))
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
    auto& p = processor;
    const juce::ScopedTryLock sl (p.lock);

    if (! sl.isLocked() || ! p.playerSwitchPending || ! p.undoHistory.hasRoom())
        return false;

    p.requestedShift = 0;
    p.appliedShift = 0;

    const int old = p.currentPlayer;
    const int now = 1 - old;
    auto* outgoing = players[static_cast<size_t> (old)].get();
    const bool crossfaded = outgoing != nullptr && outgoing->tailStarted;

    if (outgoing != nullptr)
        outgoing->tailPending = outgoing->tailStarted = false;

    if (keepReplaced (old, previousBars, p.currentBpm, true))
        askForKeepJob();

    p.currentPlayer = now;
    p.playerSwitchPending = false;
    p.fileNameFromSlot = now;
    p.playerFileChanged = true;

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
    auto& p = processor;
    const juce::ScopedTryLock sl (p.lock);

    if (! sl.isLocked() || ! p.clearPlayerPending || ! p.undoHistory.hasRoom() || retired.size() >= retired.capacity())
        return false;

    const int old = p.currentPlayer;
    const int idle = 1 - old;
    p.lastLoadedPlayer = -1;
    retire (players[static_cast<size_t> (idle)]);
    slotFileWritten[static_cast<size_t> (idle)] = false;
    p.contentClearRequested = true;

    p.playBars = 1;
    p.loopBars = 1;
    p.notifyParam (MyPluginProcessor::playBarsIndex, false);

    p.playerSwitchPending = false;
    p.currentPlayer = idle;

    if (keepReplaced (old, previousBars, p.currentBpm, true))
        askForKeepJob();

    p.fileNameFromSlot = -1;
    p.playerFileChanged = true;
    pinned = nullptr;
    p.clearPlayerPending = false;
    return true;
}

void LoopPlayback::requestTakeHandOver (bool tooShort, int recorderIndex)
{
    auto& p = processor;

    // The new loop counts its beats, and its samples, from the take's end.
    p.loopBeatCounter = 0;
    handOverElapsed = 0;

    if (numTakeRequests < static_cast<int> (takeRequests.size()))
        takeRequests[static_cast<size_t> (numTakeRequests++)] = { tooShort, recorderIndex };

    p.clearToggle (p.rec1LoadToPlay, MyPluginProcessor::rec1LoadToPlayIndex);
    p.clearToggle (p.rec2LoadToPlay, MyPluginProcessor::rec2LoadToPlayIndex);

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
    auto& p = processor;

    if (handOverSlot != slot || players[static_cast<size_t> (slot)] == nullptr)
    {
        handOverSlot = -1;
        return true;
    }

    if (! p.undoHistory.hasRoom())
        return false;

    handOverSlot = -1;
    const int previousBars = p.loopBars;

    if (handOverBars > 0)
    {
        p.playBars = p.loopBars = handOverBars;
        p.loopLengthNotSet = false;
        p.notifyParam (MyPluginProcessor::playBarsIndex, false);
    }
    else
    {
        p.loopLengthNotSet = true;
    }

    const int old = p.currentPlayer;
    p.playerSwitchPending = false;
    if (keepReplaced (old, previousBars, p.currentBpm, false))
        askForKeepJob();

    p.currentPlayer = slot;
    p.fileNameFromSlot = -1;
    p.playerFileChanged = true;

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
    const juce::ScopedTryLock sl (processor.lock);

    if (! sl.isLocked())
        return;

    for (auto& player : players)
        if (player != nullptr)
            player->prepareToPlay (blockSize, sampleRate);

    releaseRetired();
}

void LoopPlayback::release()
{
    const juce::ScopedLock sl (processor.lock);
    pinned = nullptr;
    retired.clear();

    for (auto& player : players)
        player.reset();
}

} // namespace tessaroon
