// The processor's loop player, off the audio thread: loading audio into a player slot, converting
// the players to a new rate, the file side of a take hand-over, the replaced loops' way into the
// undo history and stepping through a folder. The loop in the state is MyPluginProcessorLoopState.cpp.

#include "engine/processor/MyPluginProcessor.h"

#include "engine/processor/AudioThreadScope.h"
#include "engine/player/LoopFiles.h"
#include "engine/files/AudioDecoding.h"
#include "engine/processor/PlayerJobs.h"
#include "engine/player/TempoDetection.h"
#include "engine/dsp/Resampler.h"

#include <CheckedFileOutput.h>

#include <limits>
#include <optional>
#include <utility>

namespace tessaroon
{

namespace
{
    /** How long a slot change waits for the audio thread to take over a prepared take. */
    constexpr double reopenWaitMs = 2000.0;
    /** The quality option a load passes to the WAV writer (WAV ignores it). */
    constexpr int loadQuality = 10;

    /** The busy message for a load or conversion. */
    class BusyScope
    {
    public:
        BusyScope (MyPluginProcessor& p, const juce::String& text) : processor (p)
        {
            processor.setBusyText (text);
            processor.busy = true;
        }

        ~BusyScope()
        {
            processor.busy = false;
            processor.setBusyText ({});
        }

    private:
        MyPluginProcessor& processor;

        JUCE_DECLARE_NON_COPYABLE (BusyScope)
    };

    /** Frames converted and written per step. */
    constexpr int loadPiece = 16384;

    juce::Result conversionFailed()
    {
        return juce::Result::fail ("its sample rate could not be converted");
    }

    /** What a conversion wrote: its length in frames, or why it wrote nothing. */
    struct Written
    {
        juce::Result result = juce::Result::ok();
        int frames = 0;
    };

    /** Converts what pieces gives to rate and writes it to target as WAV, one piece at a time, so
        neither the audio nor its conversion is ever held whole; neither is finished for a job that
        is asked to stop (the engine is going). */
    Written convertAndWrite (AudioPieces& pieces, double rate, const juce::File& target)
    {
        if (pieces.getResult().failed())
            return { pieces.getResult() };

        const int channels = pieces.getNumChannels();
        std::optional<dsp::StreamResampler> resampler;

        if (pieces.getSampleRate() != rate && ! resampler.emplace (pieces.getSampleRate(), rate, channels).isReady())
            return { conversionFailed() };

        WavEncoding encoding;
        encoding.sampleRate = rate;
        encoding.bitsPerSample = pieces.getBitsPerSample();
        encoding.metadata = pieces.getMetadata();
        encoding.qualityOption = loadQuality;

        juce::int64 frames = 0;
        auto unconverted = juce::Result::ok(); // a failure of the audio, not of the writing

        const auto written = writeWavReplacingWith (target, channels, encoding, [&] (CheckedWavWriter& writer)
        {
            const dsp::StreamResampler::Sink write = [&] (const float* const* audio, int numFrames)
            {
                frames += numFrames;
                const juce::AudioBuffer<float> piece (const_cast<float* const*> (audio), channels, numFrames);
                return frames <= std::numeric_limits<int>::max() && writer.write (piece, 0, numFrames);
            };

            bool converted = true;

            for (auto piece = pieces.next (loadPiece); converted && piece.frames > 0; piece = pieces.next (loadPiece))
                converted = resampler ? resampler->push (piece.channels, piece.frames, write) : write (piece.channels, piece.frames);

            if (converted && resampler)
                converted = resampler->finish (write) >= 0;

            // A job asked to stop (the engine is going) leaves the file unfinished, and the audio
            // may say why it ended early; a writer that failed says why itself when it is closed.
            if (JobLane::stopRequested())
                unconverted = AudioPieces::stopped();
            else if (pieces.getResult().failed())
                unconverted = pieces.getResult();
            else if (! converted && writer.getStatus().wasOk())
                unconverted = conversionFailed();
            else if (frames < 1)
                unconverted = juce::Result::fail ("it holds no audio that can be read");

            return unconverted;
        });

        if (unconverted.failed())
            return { unconverted };

        if (written.failed())
            return { juce::Result::fail ("it could not be written to the working folder: " + written.getErrorMessage()) };

        return { juce::Result::ok(), static_cast<int> (frames) };
    }

    /** How a failure message names the audio of a load: the file, or the audio a state carries
        for a stream that no existing file names. */
    juce::String describeSource (const juce::File& file, bool fromStream)
    {
        if (fromStream && ! file.existsAsFile())
            return "The loop in the state";

        return file.getFullPathName();
    }
}

//==============================================================================
juce::File MyPluginProcessor::playerFile (int slot) const
{
    return working->playerFile (slot);
}

juce::File MyPluginProcessor::undoFolder() const
{
    return workingFolder.getChildFile ("undos");
}

bool MyPluginProcessor::isLoadPrepared() const noexcept
{
    return sampleRate > 0.0 && blockSize >= 1 && working != nullptr;
}

void MyPluginProcessor::enterLockForSlotChange()
{
    jassert (! AudioThreadScope::isActive());
    // The audio thread takes a prepared take over only while it holds the lock, so the wait
    // happens without it.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + reopenWaitMs;

    for (;;)
    {
        while (pendingPlayerIndex >= 0 && juce::Time::getMillisecondCounterHiRes() < deadline)
            juce::Thread::sleep (1);

        lock.enter();

        if (pendingPlayerIndex < 0)
            return;

        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
        {
            // No block came to take it (a host that stopped processing): the change goes ahead.
            pendingPlayerIndex = -2;
            loopPlayback.cancelTakeHandOver();
            return;
        }

        lock.exit();
    }
}

void MyPluginProcessor::keepReplacedLoops()
{
    jassert (! AudioThreadScope::isActive());
    const juce::ScopedLock sl (lock);

    if (const auto kept = undoHistory.performQueued ({ playerFile (0), playerFile (1) }, undoFolder()); kept.failed())
    {
        juce::Logger::writeToLog ("Undo: a replaced loop was not kept: " + kept.getErrorMessage());
        setStatusText ("Replaced loop not kept for undo: " + kept.getErrorMessage());
    }
}

void MyPluginProcessor::loadFromHistory (int n, int position, LoopStamp stamp)
{
    jassert (! AudioThreadScope::isActive());
    const SlotChangeScope slotChange (*this);
    const auto slot = static_cast<size_t> (n);
    historyLoadPosition = position;
    loadIntoPlayer (UndoHistory::undoFile (undoFolder(), n), 1, undoHistory.undoBars[slot], undoHistory.undoBpm[slot], stamp);
    historyLoadPosition = -2;
}

void MyPluginProcessor::withdrawWaitingLoop (Withdrawn how)
{
    jassert (! AudioThreadScope::isActive());
    const int idle = 1 - currentPlayer;

    if (how == Withdrawn::keptForRedo && undoHistory.setAsideForRedo (idle, playBars, bpm))
        keepReplacedLoops();

    beginSlotChange();
    emptyIdleSlot (idle, stateStamp).deleteFile();

    // The loop that plays on keeps its own bars and tempo: the withdrawn load had set its own,
    // and a busy boundary or a stop may have taken its bars over meanwhile.
    const juce::ScopedLock sl (stateLock);
    playerLoaded = false;
    playBars = loopBars = loopPlayback.barsOfOutgoingLoop();
    notifyParam (playBarsIndex, true);
    setPlayingViewRanges (loopSeconds());

    if (bpmSetByLoad)
    {
        bpm = currentBpm;
        bpmSetByLoad = false;
        notifyParam (bpmIndex, true);
    }
}

void MyPluginProcessor::keepLoopGivingWayToTake()
{
    const int idle = 1 - currentPlayer;

    if (! loopWaits() || undoHistory.pendingUndoIndex != -2)
        return;

    const auto name = slotRecords[static_cast<size_t> (idle)].source.getFileName();
    keepReplacedLoops(); // room in the history's queue

    if (! loopPlayback.keepReplaced (idle, playBars, bpm))
        return;

    keepReplacedLoops();
    juce::Logger::writeToLog ("Player: the loaded loop " + name + " gave way to a take before it played; undo brings it back");
    setStatusText ("Loop " + name + " gave way to the take before it played: Undo brings it back");
}

//==============================================================================
bool MyPluginProcessor::loadFile (juce::File& file, juce::InputStream* stream, int undoable, int bars, double tempo)
{
    return loadStamped (file, std::unique_ptr<juce::InputStream> (stream), undoable, bars, tempo, stateStamp);
}

bool MyPluginProcessor::loadStamped (juce::File& file, std::unique_ptr<juce::InputStream> stream, int undoable, int bars,
                                     double tempo, LoopStamp stamp, const juce::String& stateText)
{
    jassert (! AudioThreadScope::isActive());

    if (! isLoadPrepared())
        return false;

    const SlotChangeScope slotChange (*this);
    const auto source = describeSource (file, stream != nullptr);
    LoadResult ended { LoadOutcome::failed };

    {
        const BusyScope busyScope (*this, "Loading file ...");
        ended = fillIdleSlot (file, std::move (stream), undoable, bars, tempo, stamp, stateText);
    }

    // A failed load changes nothing: the player keeps its loop, and the name and audio text a
    // state gave stay for its next save.
    if (ended.outcome == LoadOutcome::failed)
        loadFailed (source, ended.reason);

    // An overtaken load leaves the toggles as the later state set them.
    if (ended.outcome != LoadOutcome::overtaken)
        clearLoadToggles();

    return ended.outcome == LoadOutcome::loaded;
}

void MyPluginProcessor::loadFailed (const juce::String& source, const juce::Result& reason)
{
    const auto message = source + " not loaded: " + reason.getErrorMessage();
    juce::Logger::writeToLog ("LoadFile: " + message);
    setStatusText (message);
}

MyPluginProcessor::LoadResult MyPluginProcessor::fillIdleSlot (juce::File& file, std::unique_ptr<juce::InputStream> stream,
                                                               int undoable, int bars, double tempo, LoopStamp stamp,
                                                               const juce::String& stateText)
{
    if (isOvertaken (stamp))
        return { LoadOutcome::overtaken };

    clearPlayerPending = false;
    // The audio a state carries names its file only while that file is there.
    const bool sourceGone = stream != nullptr && ! file.existsAsFile();
    beginSlotChange(); // replaced loops leave the slot files before one is written again
    const int idle = 1 - currentPlayer;

    // The file work runs without stateLock, so a state set or saved meanwhile does not wait for it.
    auto decoded = decodeIntoSlot (file, std::move (stream), idle, stamp);
    const juce::ScopedLock sl (stateLock);

    if (decoded.result.failed())
        return { LoadOutcome::failed, decoded.result };

    // A state set while the audio was decoded brings its own loop: this one must not write its
    // bars and name over that state's.
    if (isOvertaken (stamp))
        return { LoadOutcome::overtaken };

    if (sourceGone)
        file = juce::File();

    takeOverLoadedPlayer (std::move (decoded.player), idle, file, decoded.length, undoable, bars, tempo, stamp,
                          { file, stateText, stateText.isNotEmpty() });
    return { LoadOutcome::loaded };
}

MyPluginProcessor::DecodedLoop MyPluginProcessor::decodeIntoSlot (const juce::File& file, std::unique_ptr<juce::InputStream> stream,
                                                                  int slot, LoopStamp stamp)
{
    const auto target = emptyIdleSlot (slot, stamp);
    target.deleteFile();

    auto pieces = stream != nullptr ? AudioPieces (formatManager, std::move (stream)) : AudioPieces (formatManager, file);

    if (pieces.getResult().wasOk() && pieces.getSampleRate() != sampleRate)
        setBusyText ("Resampling file ...");

    const auto written = convertAndWrite (pieces, sampleRate, target);

    if (written.result.failed())
        return { written.result, nullptr, 0 };

    auto [player, opened] = AudioPlayer::open (target, formatManager, blockSize, sampleRate, crossFadeLengthInSec);

    if (player == nullptr)
        return { juce::Result::fail ("its copy in the working folder could not be read back: " + opened.getErrorMessage()), nullptr, 0 };

    return { juce::Result::ok(), std::move (player), written.frames };
}

void MyPluginProcessor::takeOverLoadedPlayer (std::unique_ptr<AudioPlayer> player, int idle, const juce::File& file,
                                              int length, int undoable, int bars, double tempo, LoopStamp stamp,
                                              LoopRecord record)
{
    player->loopLength = length;

    // The replaced loop keeps the bars and tempo it played with.
    const int previousBars = loopPlayback.barsOfOutgoingLoop();
    const double previousBpm = currentBpm;
    playerLoaded = true;
    applyLoadedTempoAndBars (file, length, bars, tempo);

    auto* current = loopPlayback.getPlayer (currentPlayer);

    if (playing && current != nullptr && current->prepareSwitchTo (*player))
        player->fadeCounter = 0; // the crossfade of the current loop leads into it
    else
        player->restartFade();

    fillSlot (idle, std::move (player), std::move (record), stamp);
    playerSwitchPending = true;
    undoHistory.pendingUndoIndex = std::exchange (historyLoadPosition, -2);

    // While a run plays, the audio thread switches at the loop boundary.
    if (playing)
        return;

    playerSwitchPending = false;
    const int previous = currentPlayer;
    makeCurrent (idle);

    if (undoable != 0)
    {
        if (loopPlayback.keepReplaced (previous, previousBars, previousBpm))
            keepReplacedLoops();
    }
    else
    {
        if (loopPlayback.slotFileWritten[static_cast<size_t> (previous)])
            discardSlotFile (previous);

        undoHistory.loopTookOver();
    }
}

void MyPluginProcessor::fillSlot (int slot, std::unique_ptr<AudioPlayer> player, LoopRecord record, LoopStamp stamp)
{
    const auto index = static_cast<size_t> (slot);
    slotRecords[index] = std::move (record);
    slotMarks[index] = { stamp, true };
    loopPlayback.slotFileWritten[index] = true;
    loopPlayback.setPlayer (slot, std::move (player));
}

void MyPluginProcessor::makeCurrent (int slot) noexcept
{
    currentPlayer = slot;
    getParam (playerFileNameIndex)->changedForUi = true;
    playerFileChanged = true;
}

void MyPluginProcessor::clearLoadToggles()
{
    const juce::ScopedLock sl (stateLock);
    clearToggle (rec1LoadToPlay, rec1LoadToPlayIndex);
    clearToggle (rec2LoadToPlay, rec2LoadToPlayIndex);
}

void MyPluginProcessor::applyLoadedTempoAndBars (const juce::File& file, int length, int bars, double tempo)
{
    if (tempo > 0.0)
    {
        bpm = tempo;
        bpmSetByLoad = true;
        notifyParam (bpmIndex, true);
    }

    if (bars != -1)
    {
        // A reload hands back the bars its state set: the audio thread, which reads playBars
        // without a lock, sees no write then.
        if (const int clamped = juce::jlimit (0, maxBarCount, bars); clamped != playBars)
            playBars = clamped;
    }
    else if (tempo == -2.0 && ! bpmSync)
    {
        double detectedBpm = bpm;
        int detectedBars = playBars;
        detectTempoAndBars (file, length, detectedBpm, detectedBars);
        bpm = detectedBpm;
        playBars = detectedBars;
        bpmSetByLoad = true;
        notifyParam (bpmIndex, true);
    }
    else if (tempo < 0.0)
    {
        // Lengths only come from a tempo and time signature that can be run on.
        if (const TempoGrid grid { timeSigNum, timeSigDen, bpm, sampleRate }; grid.isValid())
            playBars = grid.barsToHold (length, 0.01, maxBarCount);
    }
    else
    {
        return;
    }

    loopLengthNotSet = false;
    notifyParam (playBarsIndex, true);
}

void MyPluginProcessor::detectTempoAndBars (const juce::File& source, juce::int64 numSamples, double& tempo, int& bars) const
{
    if (const auto found = tessaroon::detectTempoAndBars (source, numSamples, currentTimeSigNum, currentTimeSigDen,
                                                          sampleRate, tempo))
    {
        tempo = found->bpm;
        bars = juce::jmin (found->bars, maxBarCount);
    }
}

//==============================================================================
void MyPluginProcessor::resamplePlayers()
{
    jassert (! AudioThreadScope::isActive());
    // The wrappers hold the callback lock around every block: suspend first, then lock, the
    // order in which the audio thread meets the two.
    suspendProcessing (true);

    {
        const juce::ScopedLock sl (lock);
        const BusyScope busyScope (*this, "Resampling player ...");
        loopPlayback.releaseRetired();
        keepReplacedLoops();

        for (int slot = 0; slot < LoopPlayback::numSlots; ++slot)
            resampleSlot (slot);
    }

    suspendProcessing (false);
}

void MyPluginProcessor::resampleSlot (int slot)
{
    const auto* player = loopPlayback.getPlayer (slot);

    if (player == nullptr || player->getFileSampleRate() == sampleRate)
        return;

    const bool fromTake = player->fromTake;
    const auto file = playerFile (slot);

    {
        AudioPieces pieces (formatManager, file);

        if (const auto written = convertAndWrite (pieces, sampleRate, file); written.result.failed())
        {
            slotNotConverted (slot, written.result);
            return;
        }
    }

    auto [converted, opened] = AudioPlayer::open (file, formatManager, blockSize, sampleRate, crossFadeLengthInSec);

    if (converted == nullptr)
    {
        slotNotConverted (slot, juce::Result::fail ("its converted file could not be read back: " + opened.getErrorMessage()));
        return;
    }

    converted->fromTake = fromTake;
    converted->restartFade();
    loopPlayback.setPlayer (slot, std::move (converted));

    // The run starts over on the converted audio.
    takeRunning = false;
    loopBeatCounter = takeBeatCounter = -1;
    playing = false;
    running = false;
    expectedPpq = takeBeatPosition = -1.0;
}

void MyPluginProcessor::slotNotConverted (int slot, const juce::Result& reason)
{
    // The player holds audio at the old rate; played at the new one it would be off in speed
    // and pitch, so it stays silent (its file stays for the state and a later load).
    const auto rate = juce::String (sampleRate, 0) + " Hz";
    juce::Logger::writeToLog ("Player: the loop in slot " + juce::String (slot) + " was not converted to " + rate + ": "
                              + reason.getErrorMessage());
    setStatusText ("Loop not converted to " + rate + ", so it stays silent: " + reason.getErrorMessage());
}

//==============================================================================
void MyPluginProcessor::loadIntoPlayer (const juce::File& file, int undoable, int bars, double tempo, LoopStamp stamp)
{
    auto toLoad = file;
    loadStamped (toLoad, nullptr, undoable, bars, tempo, stamp);
}

void MyPluginProcessor::beginSlotChange()
{
    // A loop that waited for the boundary no longer does: the loop that plays must not cross
    // into its end there.
    if (playerSwitchPending.exchange (false))
        if (auto* current = loopPlayback.getPlayer (currentPlayer))
            current->tailPending = current->tailStarted = false;

    loopPlayback.releaseRetired();
    keepReplacedLoops();
}

void MyPluginProcessor::discardSlotFile (int slot)
{
    undoHistory.fileJobBusy = true;
    playerFile (slot).deleteFile();
    undoHistory.fileJobBusy = false;
    loopPlayback.slotFileWritten[static_cast<size_t> (slot)] = false;
}

void MyPluginProcessor::loopCleared()
{
    const juce::ScopedLock sl (stateLock);
    playBars = 1;
    notifyParam (playBarsIndex, false);

    if (! running)
        loopBars = 1;
}

void MyPluginProcessor::takeSaveDone (TakeToSave which)
{
    const juce::ScopedLock sl (stateLock);

    if (which == TakeToSave::current)
        clearToggle (rec1Save, rec1SaveIndex);
    else
        clearToggle (rec2Save, rec2SaveIndex);
}

void MyPluginProcessor::saveFailed (const juce::String& message)
{
    reportSave ("Audio " + message);
}

void MyPluginProcessor::reportSave (const juce::String& message)
{
    juce::Logger::writeToLog ("Save: " + message);
    setStatusText (message);
}

juce::File MyPluginProcessor::emptyIdleSlot (int idle, LoopStamp stamp)
{
    // An undo or redo's loop that waited there takes its position with it.
    undoHistory.dropPendingUndoIndex();
    const auto index = static_cast<size_t> (idle);
    loopPlayback.setPlayer (idle, nullptr);
    loopPlayback.slotFileWritten[index] = false;
    const juce::ScopedLock sl (stateLock);
    slotRecords[index] = {};
    slotMarks[index] = { stamp, false };
    return playerFile (idle);
}

void MyPluginProcessor::copyTakeIntoPlayer (const juce::File& take, bool tooShort, LoopStamp stamp)
{
    jassert (! AudioThreadScope::isActive());
    const SlotChangeScope slotChange (*this);
    keepLoopGivingWayToTake();
    beginSlotChange();

    const int idle = 1 - currentPlayer;
    const auto target = emptyIdleSlot (idle, stamp);

    if (const auto copied = PluginParameters::copyFileReplacing (take, target); copied.failed())
    {
        takeNotHandedOver (copied);
        return;
    }

    auto [player, opened] = AudioPlayer::open (target, formatManager, blockSize, sampleRate, crossFadeLengthInSec);

    if (player == nullptr)
    {
        takeNotHandedOver (juce::Result::fail ("its copy in the working folder could not be read: " + opened.getErrorMessage()));
        return;
    }

    player->fromTake = tooShort;
    int bars = -1;

    if (const auto grid = workingGrid(); grid.isValid())
    {
        bars = grid.barsToHold (player->getTotalLength(), 0.001, maxBarCount);
        player->loopLength = grid.nearestSamplesForBars (bars);
    }

    const juce::ScopedLock sl (stateLock);

    if (isOvertaken (stamp))
        return;

    fillSlot (idle, std::move (player), { take, {}, false }, stamp);
    loopPlayback.prepareTakeHandOver (idle, bars);
    pendingPlayerIndex = idle;
}

void MyPluginProcessor::takeNotHandedOver (const juce::Result& reason)
{
    juce::Logger::writeToLog ("Player: the take was not handed to the player: " + reason.getErrorMessage());
    setStatusText ("Take not handed to the player: " + reason.getErrorMessage());
}

bool MyPluginProcessor::applyPendingSwitch (int previousBars)
{
    return loopPlayback.applyPendingSwitch (previousBars);
}

bool MyPluginProcessor::clearPlayerNow (int previousBars)
{
    return loopPlayback.clearPlayerNow (previousBars);
}

void MyPluginProcessor::loadTakeIntoPlayer (bool tooShort, int recorderIndex)
{
    // The take meant is the recorder's newest now; the job that copies it runs later, when the
    // recorder may record another, so it is named, and its file kept until the copy is done.
    auto& recorder = takeCycle.getRecorder (recorderIndex);
    const auto take = recorder.getGeneration();

    if (loopPlayback.hasRoomForTakeHandOver())
        recorder.hold (take, AudioRecorder::Holder::handOver);

    loopPlayback.requestTakeHandOver (tooShort, recorderIndex, take);
}

TakeDescription MyPluginProcessor::describeTake (int recorderIndex) const
{
    // What the recorder itself recorded: its file, bar count and tempo; the working values for a
    // recorder that has not recorded a take in this session.
    const auto& recorder = takeCycle.getRecorder (recorderIndex);
    const bool recorded = recorder.getTakeBarCount() > 0;
    const auto generation = recorder.getGeneration();
    return { recorder.getTakeFile (generation), recorded ? recorder.getTakeBarCount() : juce::jmax (1, takeBars.load()),
             recorded ? recorder.getTakeBpm() : currentBpm.load(), generation };
}

std::optional<TakeDescription> MyPluginProcessor::describeTake (int recorderIndex, juce::int64 generation) const
{
    const auto& recorder = takeCycle.getRecorder (recorderIndex);
    const auto naming = recorder.getTakeNaming (generation);

    if (! naming.has_value())
        return std::nullopt;

    return TakeDescription { recorder.getTakeFile (generation), naming->bars, naming->bpm, generation };
}

bool MyPluginProcessor::waitForTake (int recorderIndex, juce::int64 generation)
{
    jassert (! AudioThreadScope::isActive());
    // A recorder that has recorded nothing in this session writes nothing: its file is as it is.
    return generation <= 0
        || StopRecorder::waitForClose (takeCycle.getRecorder (recorderIndex), generation) == AudioRecorder::Outcome::complete;
}

int MyPluginProcessor::effectiveBitDepth() const noexcept
{
    return writableWavBitDepth (bitDepth);
}

//==============================================================================
void MyPluginProcessor::playStep (int direction)
{
    // Listing a folder is file work, and this may run on the audio thread (host automation, MIDI).
    requestJob (JobRequest::of (JobRequest::Kind::playStep, direction));
}

void MyPluginProcessor::playStepNow (int direction, LoopStamp stamp)
{
    jassert (! AudioThreadScope::isActive());
    const auto name = getPlayerFileName();
    const juce::File named (juce::File::isAbsolutePath (name) ? name : juce::String());
    const juce::File defaultFolder (juce::File::isAbsolutePath (addFileDefaultFolder) ? addFileDefaultFolder : juce::String());

    auto folder = defaultOutputFolder();

    if (named.existsAsFile())
        folder = named.getParentDirectory();
    else if (const auto latched = latchedOutputFolder(); latched.isDirectory())
        folder = latched;
    else if (defaultFolder.isDirectory())
        folder = defaultFolder;

    const auto chosen = stepThrough (steppableAudioFiles (folder), named, direction);

    if (chosen != juce::File())
        queueJob (new LoadFile (*this, chosen, 1, -2.0, stamp));
}

bool MyPluginProcessor::reactToPlayerChange (int paramIndex)
{
    using Kind = JobRequest::Kind;
    const auto request = [this] (Kind kind, int index = 0) { requestJob (JobRequest::of (kind, index)); };

    switch (paramIndex)
    {
        case playSaveIndex: request (Kind::savePlayer); return true;
        case playUndoIndex: request (Kind::undoPlayer); return true;
        case playRedoIndex: request (Kind::redoPlayer); return true;
        case playPrevIndex: playStep (-1); return true;
        case playNextIndex: playStep (1); return true;

        // The toggles act when they become true; while running the take cycle saves the take.
        case rec1SaveIndex:
            if (rec1Save && ! autoSaveOnEnd && ! running)
                requestTakeSave (TakeToSave::current);

            refreshOutputFile();
            return true;

        case rec2SaveIndex:
            if (rec2Save && ! autoSaveOnEnd)
                requestTakeSave (TakeToSave::previous);
            return true;

        case rec1LoadToPlayIndex:
            if (rec1LoadToPlay && ! running)
                request (Kind::loadTake, currentRecorder);
            return true;

        case rec2LoadToPlayIndex:
            if (rec2LoadToPlay && ! (running && autoLoad))
                request (Kind::loadTake, 1 - currentRecorder);
            return true;

        case clearPlayerIndex:
            playerLoaded = false;
            clearStamp = stateStamp.load();

            if (autoLoad && playing)
                clearPlayerPending = true;
            else
                request (Kind::clearPlayer);

            return true;

        default:
            return false;
    }
}

void MyPluginProcessor::requestTakeSave (TakeToSave which)
{
    const bool current = which == TakeToSave::current;
    const int recorderIndex = current ? currentRecorder.load() : 1 - currentRecorder.load();
    auto& recorder = takeCycle.getRecorder (recorderIndex);
    // The take the view shows now, whatever the recorder records before the save runs.
    const auto take = recorder.getGeneration();
    const bool held = take > 0 && recorder.hold (take, AudioRecorder::Holder::save);
    const auto kind = current ? JobRequest::Kind::saveBuffer1 : JobRequest::Kind::saveBuffer2;

    if (requestJob (JobRequest::forTake (kind, recorderIndex, take, held)))
        return;

    // The courier reports the refusal.
    if (held)
        recorder.dropHold (take, AudioRecorder::Holder::save);

    if (current)
        clearToggle (rec1Save, rec1SaveIndex, Notification::later);
    else
        clearToggle (rec2Save, rec2SaveIndex, Notification::later);
}

void MyPluginProcessor::updateLoop()
{
    loopPlayback.followLoopBars();
    setPlayingViewRanges (loopSeconds());
}

void MyPluginProcessor::refreshOutputFile()
{
    // Finding a free name looks at the output folder.
    requestJob (JobRequest::of (JobRequest::Kind::refreshOutputName));
}

//==============================================================================
juce::String MyPluginProcessor::getStatusText() const
{
    const juce::ScopedLock sl (stringLock);
    return statusText;
}

void MyPluginProcessor::setStatusText (const juce::String& text)
{
    const juce::ScopedLock sl (stringLock);
    statusText = text;

    if (text.isNotEmpty())
    {
        latestNotice = text;
        ++noticeNumber;
    }
}

void MyPluginProcessor::setBusyText (const juce::String& text)
{
    const juce::ScopedLock sl (stringLock);
    statusText = text;
}

void MyPluginProcessor::tellFirstEditor (const juce::String& text)
{
    jassert (! AudioThreadScope::isActive());
    juce::Logger::writeToLog ("Tessaroon: " + text);
    noticeForFirstEditor << (noticeForFirstEditor.isEmpty() ? "" : "; ") << text;
}

MyPluginProcessor::StatusNotice MyPluginProcessor::getLatestNotice() const
{
    const juce::ScopedLock sl (stringLock);
    return { latestNotice, noticeNumber.load() };
}

} // namespace tessaroon
