// The processor's audio side: buffers, the block processing and the tempo sync with the host.

#include "engine/processor/MyPluginProcessor.h"

#include "engine/processor/AudioThreadScope.h"
#include "engine/processor/PlayerJobs.h"
#include "engine/timing/TempoLatch.h"
#include "engine/dsp/Rounding.h"

#include <cmath>
#include <utility>

using namespace PluginParameters;

namespace tessaroon
{

namespace
{
    constexpr float minus3dB = 0.70710677f;
    constexpr signed char manualStart = 2;
    constexpr signed char barStart = 1;
    constexpr signed char beatStart = 0;
    /** The most channels a take records. */
    constexpr int maxRecordChannels = 2;
    /** How long an offline render waits for the loads it starts with. */
    constexpr int loadWaitMs = 60000;
}

//==============================================================================
int MyPluginProcessor::recordChannelCount() const noexcept
{
    const int inputs = getTotalNumInputChannels();
    return (latchedInputMode == 1 || latchedInputMode == 2) ? juce::jmin (inputs, 1) : juce::jmin (inputs, maxRecordChannels);
}

void MyPluginProcessor::prepareBuffers (int samplesPerBlock, double rate)
{
    latchedInputMode = inputMode;
    const int channels = recordChannelCount();
    recordBuffer.setSize (channels, samplesPerBlock, false, true, true);
    inputRing.prepare (channels, rate);
    takeCycle.prepare (channels, samplesPerBlock, rate);
}

void MyPluginProcessor::prepareToPlay (double newRate, int samplesPerBlock)
{
    const bool rateChanged = sampleRate > 0.0 && newRate != sampleRate;

    // A new rate ends a run still going as a stop does: its take cannot go on at another rate.
    if (rateChanged)
        endRun (RunEnd::stop);

    // A manual run survives the host's other calls: it goes on with the take it is in, and the
    // ring keeps the input that the next take's fade needs.
    const bool manualRunGoesOn = prepared && latchedStartMode == manualStart;

    // Room for two record channels first, so that a change of input mode taken over at a run's
    // first block resizes within it and allocates nothing.
    recordBuffer.setSize (maxRecordChannels, samplesPerBlock, false, true, true);

    if (! manualRunGoesOn)
    {
        inputRing.prepare (maxRecordChannels, newRate);
        inputRing.clear();
    }

    prepareBuffers (samplesPerBlock, newRate);
    sampleRate = newRate;
    blockSize = samplesPerBlock;
    playerBuffer.setSize (getTotalNumOutputChannels(), samplesPerBlock, false, true, true);
    outputs34Available = getTotalNumOutputChannels() > 3;
    loopPlayback.prepare (samplesPerBlock, newRate);
    click->prepare (newRate, samplesPerBlock);
    hostTransport.reset();
    previousPpq = -1.0;

    if (wrapperType == wrapperType_LV2)
        announceSettingsToHost();

    if (rateChanged)
        queueJob (new ResamplePlayers (*this));

    if (stateReloadPending)
        queueJob (new ReloadPlayerFromState (*this));
}

void MyPluginProcessor::announceSettingsToHost()
{
    // An LV2 host starts from the defaults the bundle declares and never asks for values; the
    // ones "DefaultSettings.xml" (or a state) set otherwise are told to it.
    for (auto* parameter : getParameters())
        if (parameter->getValue() != parameter->getDefaultValue())
            sendParamChangeMessageToListeners (parameter->getParameterIndex(), parameter->getValue());
}

void MyPluginProcessor::releaseResources()
{
    // A manual run does not depend on the host and survives it; a host's run ends here as at a
    // stop (a render that ends, a disabled plug-in, a closed project).
    if (latchedStartMode != manualStart)
        endRun (RunEnd::stop);

    // Without blocks nothing waits for the host.
    waitingForHostTempo = false;
}

//==============================================================================
void MyPluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const AudioThreadScope audioThread;
    // MIDI learn runs on the root of the parameter tree (this processor, or the program that hosts it).
    processor->processMidiControls (midi);

    const int numSamples = buffer.getNumSamples();
    const bool inputIsClear = buffer.hasBeenCleared();

    // The wrappers hand over channels without input holding whatever the last block left there.
    for (int ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (blockSize <= 0)
        return;

    // A host that renders offline lets the audio thread wait for the disk and the jobs: nothing
    // it renders may go missing for want of time.
    const auto waiting = isNonRealtime() ? AudioRecorder::Waiting::allowed : AudioRecorder::Waiting::never;
    takeCycle.setWaiting (waiting);

    if (waiting == AudioRecorder::Waiting::allowed && ! takeRunning)
        waitForPendingLoads();

    TransportState transport;

    if (auto* playHead = getPlayHead())
        transport = hostTransport.update (playHead->getPosition(), numSamples, sampleRate);

    // Blocks longer than prepared go through in pieces, so the block buffers never overflow.
    int start = 0;

    do
    {
        const int length = juce::jmin (blockSize, numSamples - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        processPiece (piece, advancedBy (transport, start, sampleRate), inputIsClear);
        start += length;
    }
    while (start < numSamples);
}

void MyPluginProcessor::waitForPendingLoads() const
{
    for (const auto deadline = juce::Time::getMillisecondCounter() + loadWaitMs;
         (click->loading || pendingLoads > 0) && juce::Time::getMillisecondCounter() < deadline;)
        juce::Thread::sleep (1);
}

void MyPluginProcessor::processPiece (juce::AudioBuffer<float>& buffer, const TransportState& transport, bool inputIsClear)
{
    const int n = buffer.getNumSamples();
    const auto playerAccess = loopPlayback.beginPiece();

    playerBuffer.clear();
    captureInput (buffer, inputIsClear);
    sendInputTo34 (buffer, inputIsClear);

    followHostTempoWait (transport);

    if (! transport.valid)
        return;

    if (bpmSync && transport.hasGrid)
        syncTempoWithHost (transport);

    setLoopLengthFromPlayer();
    latchedStartMode = startMode;
    const bool manual = latchedStartMode == manualStart;
    const bool hostPlaying = transport.playing && transport.hasGrid;

    // No take starts while the working tempo or time signature cannot give a take length; a host
    // start mode also needs the host's own grid.
    if (! startButton || (! manual && ! hostPlaying) || ! canRun (currentBpm, currentTimeSigNum, currentTimeSigDen))
    {
        endRun (RunEnd::stop);
        return;
    }

    if (! prepared)
    {
        // A changed input mode resizes the record buffer (within the room prepareToPlay made),
        // which loses this block's input: it is captured again.
        prepareBuffers (blockSize, sampleRate);
        captureInput (buffer, inputIsClear);

        if (manual)
            position = 0;

        prepared = true;
        loopPlayback.restartFadeIn();
    }

    auto grid = manual ? findManualCrossing (n) : findHostModeCrossing (transport, n);
    takeBeatPosition = grid.beatsEnd;

    if (! manual)
        followHostBarsInTake (grid, transport.numerator);

    const int beatsPerTake = beatsInTake();
    const int beatsPerLoop = loopBars * currentTimeSigNum;

    if (latchedStartMode == beatStart)
        grid.bar = grid.beat;

    const juce::int64 blockStart = position;
    bool startBlock = false;

    if (grid.bar && ! takeRunning)
    {
        clearToggle (recReset, recResetIndex);
        restartTakeAtNextBar = false;
        takeRunning = true;
        firstAutoSaveSkipped = false;
        takeStart = blockStart + grid.offset;
        startBlock = true;
    }

    position = blockStart + n;

    if (! manual)
    {
        expectedPpq = advancePpq (transport.ppq, n, transport.bpm, sampleRate);
        previousPpq = transport.ppq;
        hostLoopEnd = transport.looping && transport.ppq < transport.loopEnd && transport.loopEnd <= expectedPpq;
    }

    if (! takeRunning)
        return;

    if (! playing.exchange (true))
        playingChanged = true;

    running = true;

    if (! manual && ! startBlock)
        planTakeEnd (grid, transport.grid (sampleRate), beatsPerTake);

    if (startBlock || grid.beat)
        handleBoundary (grid, startBlock, blockStart, beatsPerTake, beatsPerLoop);

    click->render (buffer);
    recordAndPlay (grid.offset, n, takeBeatCounter >= 0 && takeBeatCounter < beatsPerTake);

    if (! playMute)
        mixOutputs (buffer, inputIsClear);
}

//==============================================================================
GridCrossing MyPluginProcessor::findManualCrossing (int numSamples)
{
    return findOwnCrossing (position - takeStart, numSamples, workingGrid());
}

GridCrossing MyPluginProcessor::findHostModeCrossing (const TransportState& transport, int numSamples)
{
    position = transport.samplePosition;

    if (expectedPpq != -1.0 && isRelocation (transport.ppq, expectedPpq, transport.bpm))
    {
        loopPlayback.restartFadeIn();

        if (transport.looping)
            closeBoundariesBeforeLoopWrap (transport, numSamples);

        endRun (RunEnd::jump);
    }

    const bool firstBlock = expectedPpq == -1.0;
    auto grid = findHostCrossing ({ transport.ppq, transport.grid (sampleRate), position, numSamples,
                                    transport.originSample, transport.originBeats, transport.barOffset },
                                  firstBlock);

    // A host that reports the previous block's position again has not moved: no boundary.
    if (! firstBlock && transport.ppq == previousPpq)
        grid.beat = grid.bar = false;

    return grid;
}

void MyPluginProcessor::closeBoundariesBeforeLoopWrap (const TransportState& transport, int numSamples)
{
    if (! takeRunning)
        return;

    const int beatsPerLoop = loopBars * currentTimeSigNum;
    int beatsPerTake = beatsInTake();
    const double beatsInBlock = transport.grid (sampleRate).beatsInSamples (numSamples);
    const bool nearBeat = std::ceil (takeBeatPosition) - takeBeatPosition < beatsInBlock;

    bool playerChanged = false;

    if (loopPlayback.reachedLoopEnd() || (beatsPerLoop - 1 <= loopBeatCounter && nearBeat))
        playerChanged = startLoopCycle (false, beatsPerLoop, beatsPerTake);

    if (takeCycle.currentTakeComplete() || (beatsPerTake - 1 <= takeBeatCounter && nearBeat))
        endTakeAt (false, playerChanged, position);
}

bool MyPluginProcessor::startLoopCycle (bool force, int beatsPerLoop, int& beatsPerTake)
{
    takeFollowsLoop = false;
    const bool playerChanged = loopPlayback.startLoopCycle (force);

    // A loaded loop's bars became the take's: from this boundary on the take counts the loop's
    // beats, so it ends here with the loop and then runs in step with it.
    if (takeFollowsLoop)
        beatsPerTake = beatsPerLoop;

    return playerChanged;
}

void MyPluginProcessor::handleBoundary (const GridCrossing& grid, bool startBlock, juce::int64 blockStart,
                                        int beatsPerTake, int beatsPerLoop)
{
    if (startBlock)
    {
        loopBeatCounter = takeBeatCounter = 0;
        const bool playerChanged = startLoopCycle (true, beatsPerLoop, beatsPerTake);
        endTakeAt (true, playerChanged, takeStart);
        click->trigger (grid.offset); // after the take's tempo latch, which drops older clicks
        return;
    }

    // The samples before the beat still belong to the running take and loop.
    recordAndPlay (0, grid.offset, true);

    ++loopBeatCounter;
    ++takeBeatCounter;
    const juce::int64 sample = blockStart + grid.offset;
    const bool restart = isRestartDue();
    const bool takeEnds = ! restart && takeBeatCounter >= beatsPerTake;

    // A new time signature is taken over where a take ends or restarts, and the loop begins anew
    // there with the bar count it now has, so that both go on along the host's bar lines.
    const bool newSignature = (restart || takeEnds) && latchSignatureAt (sample);

    if (restart)
        restartTakeAt (sample);

    bool playerChanged = false;

    if (loopBeatCounter >= beatsPerLoop || newSignature)
    {
        playerChanged = startLoopCycle (newSignature, beatsPerLoop, beatsPerTake);
        loopBeatCounter = newSignature ? 0 : loopBeatCounter - beatsPerLoop;
    }

    if (takeEnds)
    {
        endTakeAt (false, playerChanged, sample);
        takeBeatCounter -= beatsPerTake;
    }

    click->trigger (grid.offset);
}

int MyPluginProcessor::beatsInTake() const noexcept
{
    return juce::jmax (1, takeBars.load()) * currentTimeSigNum + takeBeatsAdded;
}

void MyPluginProcessor::followHostBarsInTake (const GridCrossing& grid, int numerator)
{
    const int previous = std::exchange (hostNumerator, numerator);

    // Started with the host's bars, a take is its bars of the host: a new time signature on one
    // of its bar lines leaves it as many bars, of the new length, still to come from there. The
    // beat at the block's first sample is not counted yet.
    if (! takeRunning || latchedStartMode != barStart || previous <= 0 || numerator == previous)
        return;

    const auto endBeat = static_cast<int> (std::ceil (grid.beatsStart)) + beatsInTake() - takeBeatCounter - 1;
    const auto barLine = static_cast<int> (std::floor ((grid.beatsStart + barLineTolerance) / numerator)) * numerator;
    const int beatsToCome = endBeat - barLine;

    if (beatsToCome > 0 && beatsToCome % previous == 0)
        takeBeatsAdded += beatsToCome / previous * numerator - beatsToCome;
}

void MyPluginProcessor::planTakeEnd (const GridCrossing& grid, const TempoGrid& hostGrid, int beatsPerTake)
{
    // The running take ends on the host's beat that completes its count, wherever the host's
    // tempo puts that beat: its length follows the beat, so that the take neither refuses input
    // before it nor is padded after it. The beat at the block's first sample is not counted yet.
    const double endBeat = std::ceil (grid.beatsStart) + (beatsPerTake - takeBeatCounter - 1);
    takeCycle.setRemainingLength (hostGrid.samplesForBeats (endBeat - grid.beatsStart));
}

//==============================================================================
void MyPluginProcessor::recordAndPlay (int from, int to, bool writeTake)
{
    const int count = to - from;

    if (count <= 0)
        return;

    takeCycle.scanForSignal (recordBuffer, from, count);
    inputRing.write (recordBuffer, from, to);

    if (loopPlayback.render (playerBuffer, from, count))
        playerBuffer.applyGain (from, count, playGain);

    if (writeTake)
        takeCycle.write (recordBuffer, playerBuffer, sendToRec && ! playMute, from, count);
}

void MyPluginProcessor::captureInput (const juce::AudioBuffer<float>& buffer, bool inputIsClear)
{
    const int n = buffer.getNumSamples();
    recordBuffer.clear();

    if (recMute || n == 0)
        return;

    const auto copyChannel = [&] (int inputChannel, int recordChannel)
    {
        if (! inputIsClear && inputChannel < buffer.getNumChannels() && recordChannel < recordBuffer.getNumChannels())
            recordBuffer.copyFrom (recordChannel, 0, buffer, inputChannel, 0, n);
    };

    const int inputs = getTotalNumInputChannels();

    if (inputs == 1 || (inputs > 1 && latchedInputMode == 1))
        copyChannel (0, 0);
    else if (inputs > 1 && latchedInputMode == 2)
        copyChannel (1, 0);
    else if (inputs > 1 && latchedInputMode == 0)
    {
        copyChannel (0, 0);
        copyChannel (1, 1);
    }

    if (recGain != 1.0f)
        recordBuffer.applyGain (0, n, recGain);
}

void MyPluginProcessor::sendInputTo34 (juce::AudioBuffer<float>& buffer, bool inputIsClear) const
{
    const int n = buffer.getNumSamples();

    if (! outputs34Available || ! inputTo34 || getTotalNumOutputChannels() <= 3 || buffer.getNumChannels() <= 3
        || n == 0 || inputIsClear)
        return;

    // Channels 0 and 1 still hold the input here.
    switch (latchedInputMode)
    {
        case 0:
            buffer.addFrom (2, 0, buffer, 0, 0, n);
            buffer.addFrom (3, 0, buffer, 1, 0, n);
            break;

        case 1:
        case 2:
            for (int out : { 2, 3 })
                buffer.addFrom (out, 0, buffer, latchedInputMode - 1, 0, n, minus3dB);
            break;

        default:
            break;
    }
}

void MyPluginProcessor::mixOutputs (juce::AudioBuffer<float>& buffer, bool inputIsClear) const
{
    const int n = buffer.getNumSamples();
    const int loopChannels = playerBuffer.getNumChannels();

    if (outputs34Available && playTo34 && buffer.getNumChannels() > 3 && loopChannels > 1)
    {
        buffer.addFrom (2, 0, playerBuffer, 0, 0, n);
        buffer.addFrom (3, 0, playerBuffer, 1, 0, n);
    }

    if (loopChannels > 0 && buffer.getNumChannels() > 0)
    {
        if (inputIsClear)
            buffer.copyFrom (0, 0, playerBuffer, 0, 0, n);
        else
            buffer.addFrom (0, 0, playerBuffer, 0, 0, n);
    }

    if (loopChannels > 1 && buffer.getNumChannels() > 1)
        buffer.addFrom (1, 0, playerBuffer, 1, 0, n);
}

//==============================================================================
void MyPluginProcessor::syncTempoWithHost (const TransportState& transport)
{
    // Kept within the parameters' ranges, so an out-of-range host value is not reported anew
    // every block.
    const int num = juce::jlimit (-1, 1000, transport.numerator);
    const int den = juce::jlimit (-1, 1000, transport.denominator);
    const double tempo = juce::jlimit (-1.0, 1000.0, transport.bpm);

    if (num != timeSigNum || den != timeSigDen)
    {
        timeSigNum = num;
        timeSigDen = den;
        notifyParam (timeSigNumIndex, true);
        notifyParam (timeSigDenIndex, true);
    }

    if (tempo != bpm)
    {
        bpm = tempo;
        notifyParam (bpmIndex, true);
    }
}

void MyPluginProcessor::followHostTempoWait (const TransportState& transport)
{
    // A host that plays without a tempo, or sends no position at all, keeps a host start mode
    // from ever starting while the Play button says it runs.
    const bool hostMode = startMode != manualStart;
    const bool waits = hostMode && startButton && (! transport.valid || (transport.playing && ! transport.hasGrid));
    waitingForHostTempo.store (waits, std::memory_order_relaxed);

    if (transport.hasGrid)
        noHostTempoReported = false;
    else if (waits && ! noHostTempoReported)
        noHostTempoReported = requestJob (JobRequest::of (JobRequest::Kind::reportNoHostTempo));
}

void MyPluginProcessor::setLoopLengthFromPlayer()
{
    if (! loopLengthNotSet || ! loopPlayback.hasPlayer() || ! canRun (currentBpm, currentTimeSigNum, currentTimeSigDen))
        return;

    loopLengthNotSet = false;

    playBars = workingGrid().barsToHold (loopPlayback.lengthInSamples(), 0.001, maxBarCount);
    notifyParam (playBarsIndex, true);
}

void MyPluginProcessor::endRun (RunEnd how)
{
    if (how == RunEnd::stop)
    {
        // Once per run: the blocks that follow a stop find nothing to end.
        if (! prepared)
            return;

        loopPlayback.stopped();
        clearToggle (recReset, recResetIndex, Notification::later);
        restartTakeAtNextBar = false;
        inputRing.clear();
        prepared = false;
    }

    takeCycle.runEnded (takeOptions(), takeRunning, autoSaveOnStop);

    // The running take's own Save was answered here: it never saves a take of the next run.
    if (takeRunning)
        clearToggle (rec1Save, rec1SaveIndex, Notification::later);

    resetRunState();

    // Length changes that waited for the run to end are taken over now, here; the host and the
    // editor hear of them from the courier.
    if (how == RunEnd::stop)
    {
        takeOverLoopBars();
        parameterChanged (recBarsIndex, ChangeSource::program);

        for (const int index : { playBarsIndex, recBarsIndex })
            notifyParamLater (index);
    }
}

TakeOptions MyPluginProcessor::takeOptions() const noexcept
{
    TakeOptions options;
    options.bars = takeBars;
    options.timeSigNum = currentTimeSigNum;
    options.timeSigDen = currentTimeSigDen;
    options.bpm = currentBpm;
    options.crossfadeSeconds = crossFadeOn ? crossFadeLengthInSec : 0.0;
    options.bitsPerSample = effectiveBitDepth();
    options.minTakeSeconds = minTakeSeconds;
    options.overwrite = overwrite;
    options.autoSaveOnEnd = autoSaveOnEnd;
    options.ignore1AutoSave = ignore1AutoSave;
    options.firstAutoSaveSkipped = firstAutoSaveSkipped;
    options.saveEndingTake = rec1Save;
    options.loadEndingTake = autoLoad || rec1LoadToPlay;
    options.loadPreviousTake = rec2LoadToPlay;
    return options;
}

bool MyPluginProcessor::latchSignatureAt (juce::int64 sample)
{
    if (! latchTimeSignature())
        return false;

    // The run goes on: a host's bars follow its own bar start; the own grid counts from here.
    if (latchedStartMode == manualStart)
        takeStart = sample;

    return true;
}

void MyPluginProcessor::latchGridAt (juce::int64 sample)
{
    latchSignatureAt (sample);

    if (! latchBpm())
        return;

    // The run goes on at the new tempo from this boundary: the own grid counts its beats from
    // here, and in a host start mode the host's beats at the new tempo count from here too.
    if (latchedStartMode == manualStart)
        takeStart = sample;
    else
        hostTransport.tempoTakenOverAt (sample, currentBpm);
}

void MyPluginProcessor::endTakeAt (bool firstStart, bool playerChanged, juce::int64 sample)
{
    takeBeatsAdded = 0;
    latchGridAt (sample);
    latchedStartMode = startMode;
    takeBars = recBars;

    const auto outcome = takeCycle.endTake (takeOptions(), inputRing, firstStart, playerChanged, sample);
    currentRecorder = outcome.recorder;
    firstAutoSaveSkipped = outcome.firstAutoSaveSkipped;

    // The save toggle saves one take.
    if (outcome.endingTakeKept)
        clearToggle (rec1Save, rec1SaveIndex);

    // The new take's length and tempo name the next save. Asked for after the ending take's
    // save, which the job pool runs first: the name shown is the one after it.
    refreshOutputFile();
}

bool MyPluginProcessor::isRestartDue() const noexcept
{
    return restartTakeAtNextBar && currentTimeSigNum > 0 && takeBeatCounter % currentTimeSigNum == 0;
}

void MyPluginProcessor::restartTakeAt (juce::int64 sample)
{
    takeBeatsAdded = 0;
    takeBars = recBars;
    latchGridAt (sample);
    currentRecorder = takeCycle.restartTake (takeOptions(), inputRing, sample);
    refreshOutputFile();

    takeBeatCounter = 0;
    clearToggle (recReset, recResetIndex);
    restartTakeAtNextBar = false;
}

void MyPluginProcessor::resetRunState()
{
    takeRunning = false;
    takeBeatsAdded = 0;
    hostNumerator = 0;
    loopBeatCounter = takeBeatCounter = -1;
    running = false;

    if (playing.exchange (false))
        playingChanged = true;

    requestedShift = appliedShift = 0;
    expectedPpq = takeBeatPosition = -1.0;
    previousPpq = -1.0;
    takeStart = 0;
}

//==============================================================================
// What the loop player did (LoopPlaybackHost). [audio, or while no block runs]

void MyPluginProcessor::loopBarsTakenOver (int bars)
{
    loopBars = bars;

    if (playerLoaded.exchange (false))
    {
        recBars = takeBars = bars;
        notifyParam (recBarsIndex, false);
        takeBeatCounter = loopBeatCounter;
        takeBeatsAdded = 0;
        takeFollowsLoop = true;
        refreshOutputFile();
    }

    setPlayingViewRanges (loopSeconds());
}

void MyPluginProcessor::shiftApplied (int requested, int beats) noexcept
{
    // The loop's beats move with its audio, so it still restarts where its first beat now falls.
    const int beatsPerLoop = loopBars * currentTimeSigNum;

    if (beatsPerLoop >= 1)
        loopBeatCounter = static_cast<int> (tessaroon::dsp::floorMod (loopBeatCounter + beats, beatsPerLoop));

    appliedShift = requested;
}

void MyPluginProcessor::playPositionShown (juce::int64 samples) noexcept
{
    if (auto& view = playingThumbnails[static_cast<size_t> (currentPlayer.load())])
        view->setPlayPosition (static_cast<double> (samples) / sampleRate);
}

void MyPluginProcessor::switchedTo (int slot) noexcept
{
    requestedShift = 0;
    appliedShift = 0;
    playerSwitchPending = false;
    makeCurrent (slot);
}

void MyPluginProcessor::clearedTo (int slot)
{
    // The slot holds the clear now, begun when it was asked for.
    slotMarks[static_cast<size_t> (slot)] = { clearStamp, false };
    playBars = 1;
    loopBars = 1;
    // On the audio thread, or where a run ends: the host and the editor hear of it from the courier.
    notifyParamLater (playBarsIndex);
    playerSwitchPending = false;
    clearPlayerPending = false;
    makeCurrent (slot);
}

void MyPluginProcessor::takeLoadedTo (int slot, int bars)
{
    if (bars > 0)
    {
        playBars = loopBars = bars;
        loopLengthNotSet = false;
        notifyParam (playBarsIndex, false);
    }
    else
    {
        loopLengthNotSet = true;
    }

    playerSwitchPending = false;
    makeCurrent (slot);
}

void MyPluginProcessor::takeHandOverRequested()
{
    // The new loop counts its beats from the take's end.
    loopBeatCounter = 0;
    clearToggle (rec1LoadToPlay, rec1LoadToPlayIndex);
    clearToggle (rec2LoadToPlay, rec2LoadToPlayIndex);
}

} // namespace tessaroon
