#include "engine/processor/TakeCycle.h"

#include "engine/recording/TakeMaths.h"
#include "engine/dsp/Rounding.h"

#include <cmath>

namespace tessaroon
{

namespace
{
    /** Closing a recorder's take at teardown may have to write its silent rest first. */
    constexpr int shutdownTimeoutMs = 30000;
    /** How long an offline run waits for a take's job before it records on its recorder anyway. */
    constexpr int jobWaitMs = 60000;
    /** A planned length this close above a whole number of samples is that number: what is left
        of the arithmetic's error, far below any boundary's rounding. */
    constexpr double lengthTolerance = 1.0e-6;
}

TakeCycle::TakeCycle (TakeCycleHost& cycleHost, AudioRecorder::Observer& takeObserver)
    : host (cycleHost), observer (takeObserver)
{
    for (auto& recorder : recorders)
        recorder.setObserver (&observer);
}

TakeCycle::~TakeCycle()
{
    shutdown();
}

void TakeCycle::setTakeFiles (const juce::File& recorder0File, const juce::File& recorder1File)
{
    recorders[0].setFile (recorder0File);
    recorders[1].setFile (recorder1File);
}

void TakeCycle::prepare (int channels, int blockSize, double rate)
{
    numChannels = channels;
    sampleRate = rate;

    for (auto& recorder : recorders)
        recorder.prepare (rate, 2, blockSize);
}

void TakeCycle::setSilenceThreshold (double level) noexcept
{
    for (auto& recorder : recorders)
        recorder.setSilenceThreshold (level);
}

void TakeCycle::setWaiting (AudioRecorder::Waiting newWaiting) noexcept
{
    waiting = newWaiting;

    for (auto& recorder : recorders)
        recorder.setWaiting (newWaiting);
}

//==============================================================================
BoundaryOutcome TakeCycle::endTake (const TakeOptions& options, const InputRing& ring, bool firstStart,
                                    bool playerChangedAtBoundary, juce::int64 boundarySample)
{
    closeTail();
    const int ending = currentIndex();
    BoundaryOutcome outcome { 1 - ending, endingTakeIsKept (firstStart), options.firstAutoSaveSkipped };

    if (outcome.endingTakeKept)
    {
        const bool tooShort = isTooShort (options.minTakeSeconds);
        queueStop (ending, decideSave (options, tooShort, outcome.firstAutoSaveSkipped), options.overwrite,
                   options.saveEndingTake);
        endKeptTake (ending);
        handOverToPlayer (options, tooShort, playerChangedAtBoundary);
    }
    else
    {
        // Nothing of a take that never carried signal is kept, nor of one a new run replaces.
        current().stop (takes[static_cast<size_t> (ending)], AudioRecorder::Ending::cut);
        outcome.recorder = recorderAfterDroppedTake();
    }

    currentRecorder = outcome.recorder;
    beginTake (options, ring, outcome.recorder, boundarySample);
    return outcome;
}

bool TakeCycle::endingTakeIsKept (bool firstStart) const noexcept
{
    return ! firstStart && takes[static_cast<size_t> (currentIndex())] != 0 && ! current().isWaitingForSignal();
}

bool TakeCycle::reachedBoundary() const noexcept
{
    return current().getSamplesWritten() >= boundaryLengths[static_cast<size_t> (currentIndex())];
}

bool TakeCycle::isTooShort (double minTakeSeconds) const noexcept
{
    const auto signalSamples = current().getSamplesWritten() - current().getSamplesSkipped();
    return signalSamples < tessaroon::dsp::nearest (minTakeSeconds * sampleRate);
}

bool TakeCycle::decideSave (const TakeOptions& options, bool tooShort, bool& firstSkipped) noexcept
{
    if (tooShort || ! options.autoSaveOnEnd)
        return options.saveEndingTake;

    // The first take of a run is not saved automatically when asked so.
    if (options.ignore1AutoSave && ! firstSkipped)
    {
        firstSkipped = true;
        return options.saveEndingTake;
    }

    return true;
}

void TakeCycle::handOverToPlayer (const TakeOptions& options, bool tooShort, bool playerChangedAtBoundary)
{
    const int ending = currentIndex();

    if (options.loadEndingTake && ! playerChangedAtBoundary)
        host.handTakeToPlayer (tooShort, ending);

    if (options.loadPreviousTake)
        host.handTakeToPlayer (tooShort, 1 - ending);
}

int TakeCycle::recorderAfterDroppedTake() const noexcept
{
    const int dropped = currentIndex();
    const int other = 1 - dropped;

    // A new run right after a stop: the stopped take may still be on its way to being saved, and
    // a take begun on its recorder would replace it.
    if (awaitsJob (dropped) && ! awaitsJob (other))
        return other;

    return dropped;
}

void TakeCycle::beginTake (const TakeOptions& options, const InputRing& ring, int index, juce::int64 boundarySample) noexcept
{
    const int bars = juce::jmax (1, options.bars);

    AudioRecorder::TakeSettings settings;
    settings.numChannels = numChannels;
    const TempoGrid grid { options.timeSigNum, options.timeSigDen, options.bpm, sampleRate };
    settings.lengthInSamples = TakeMaths::takeLengthInSamples (grid, bars);
    boundaryLengths[static_cast<size_t> (index)] = TakeMaths::shortestTakeAtBoundary (grid, bars);
    settings.barLengthInSamples = grid.samplesForBars (1.0);
    settings.crossfadeSamples = TakeMaths::crossfadeLengthInSamples (options.crossfadeSeconds, sampleRate);
    settings.bitsPerSample = options.bitsPerSample;
    settings.bars = bars;
    settings.bpm = options.bpm;

    // Offline, the take's recorder records again only once its previous take's job is done, so
    // that what the job reads (the recorder's newest take, for the player) is still that take.
    if (waiting == AudioRecorder::Waiting::allowed)
        waitForJob (index);

    // A recorder whose take is still open is closed by startTake first.
    const auto generation = getRecorder (index).startTake (settings, ring.getBuffer(),
                                                           static_cast<int> (ring.getPosition()), waiting);
    takes[static_cast<size_t> (index)] = generation;

    // Only a writer still busy with earlier takes refuses a take here (a host that renders faster
    // than real time without saying so): the take is lost, and that is said.
    if (generation == 0)
    {
        takesDropped.store (takesDropped.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        host.takeDropped();
    }

    boundaries.store (boundaries.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    lastBoundarySample.store (boundarySample, std::memory_order_relaxed);
}

//==============================================================================
int TakeCycle::restartTake (const TakeOptions& options, const InputRing& ring, juce::int64 sample)
{
    // The interrupted take is closed and stays in its recorder only.
    closeTail();
    const int interrupted = currentIndex();
    queueStop (interrupted, false, options.overwrite);
    getRecorder (interrupted).stop (takes[static_cast<size_t> (interrupted)]);

    currentRecorder = 1 - interrupted;
    beginTake (options, ring, currentRecorder, sample);
    return currentRecorder;
}

void TakeCycle::runEnded (const TakeOptions& options, bool takeRunning, bool saveOnStop)
{
    closeTail();
    const int running = currentIndex();
    const bool keep = takeRunning && endingTakeIsKept (false);

    if (keep)
    {
        // A run that ends on the sample its take ends ends that take too (a bar-exact export).
        bool firstSkipped = options.firstAutoSaveSkipped;
        const bool save = saveOnStop || options.saveEndingTake
                          || (reachedBoundary() && decideSave (options, isTooShort (options.minTakeSeconds), firstSkipped));
        queueStop (running, save, options.overwrite, options.saveEndingTake);
    }

    // A take that nobody keeps is closed as it stands: its silent rest would only fill the disk.
    for (int i = 0; i < 2; ++i)
        getRecorder (i).stop (takes[static_cast<size_t> (i)],
                              keep && i == running ? AudioRecorder::Ending::complete : AudioRecorder::Ending::cut);
}

void TakeCycle::setRemainingLength (double samples) noexcept
{
    const auto generation = takes[static_cast<size_t> (currentIndex())];

    if (generation == 0)
        return;

    // Rounded up as a take's length is: a boundary falls on the nearest sample, so the take then
    // lacks at most the one sample after it, which it gets. A plan within that sample stays, so a
    // steady tempo keeps the length the take began with.
    auto& recorder = current();
    const auto planned = recorder.getTakeLength();
    const auto needed = recorder.getSamplesWritten() + static_cast<juce::int64> (std::ceil (samples - lengthTolerance));

    if (needed > planned || needed < planned - 1)
    {
        recorder.setTakeLength (generation, needed);
        // Where the moved boundary falls, a sample short of the length when it is no whole one.
        boundaryLengths[static_cast<size_t> (currentIndex())] =
            recorder.getSamplesWritten() + static_cast<juce::int64> (std::floor (samples + lengthTolerance));
    }
}

bool TakeCycle::currentTakeComplete() const noexcept
{
    return takes[static_cast<size_t> (currentIndex())] != 0 && current().getSamplesWritten() >= current().getTakeLength();
}

void TakeCycle::scanForSignal (const juce::AudioBuffer<float>& input, int start, int numSamples) noexcept
{
    if (takes[static_cast<size_t> (currentIndex())] != 0)
        current().scanForSignal (input.getArrayOfReadPointers(), input.getNumChannels(), start, numSamples);
}

void TakeCycle::write (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& loop, bool withLoop,
                       int start, int numSamples) noexcept
{
    if (tail.generation != 0)
    {
        getRecorder (tail.index).write (input, withLoop ? &loop : nullptr, start, numSamples);
        closeTail();
    }

    if (takes[static_cast<size_t> (currentIndex())] == 0)
        return;

    const int taken = current().write (input, withLoop ? &loop : nullptr, start, numSamples);
    samplesRecorded.store (samplesRecorded.load (std::memory_order_relaxed) + taken, std::memory_order_relaxed);
}

//==============================================================================
void TakeCycle::queueStop (int index, bool save, bool overwrite, bool asked) noexcept
{
    const auto slot = static_cast<size_t> (index);
    const auto generation = takes[slot];

    if (generation == 0)
        return;

    // Held before the job is asked for: the job lets go of it when it is done.
    auto& recorder = getRecorder (index);
    recorder.hold (generation);

    const StopRecorder::Request request { index, generation, save, overwrite, recorder.getTakeBarCount(),
                                          recorder.getTakeBpm(), save && asked };

    if (host.requestTakeJob (request))
    {
        queued[slot] = generation;
        return;
    }

    // No job will let go of it: the take closes with the others and its file goes with its
    // recorder's next take. The host reports the refused request once it can.
    recorder.dropHold (generation);
    takeJobsRefused.store (takeJobsRefused.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void TakeCycle::endKeptTake (int index) noexcept
{
    const auto generation = takes[static_cast<size_t> (index)];
    auto& recorder = getRecorder (index);

    if (recorder.getSamplesWritten() < recorder.getTakeLength())
        tail = { index, generation };
    else
        recorder.stop (generation);
}

void TakeCycle::closeTail() noexcept
{
    if (tail.generation == 0)
        return;

    // Whatever the tail did not get is completed with silence.
    getRecorder (tail.index).stop (tail.generation);
    tail = {};
}

bool TakeCycle::awaitsJob (int index) const noexcept
{
    const auto slot = static_cast<size_t> (index);
    return queued[slot] > settled[slot].load();
}

void TakeCycle::waitForJob (int index) noexcept
{
    for (const auto deadline = juce::Time::getMillisecondCounter() + jobWaitMs;
         awaitsJob (index) && juce::Time::getMillisecondCounter() < deadline;)
        jobDone.wait (1);
}

void TakeCycle::takeSettled (int index, AudioRecorder::Generation generation)
{
    auto& done = settled[static_cast<size_t> (index & 1)];

    if (generation > done.load())
        done.store (generation);

    jobDone.signal();
}

OutputClaim TakeCycle::claimTakeFile (int bars, double bpm, bool overwrite)
{
    return host.claimTakeFile (bars, bpm, overwrite);
}

void TakeCycle::takeSaved (const juce::File& file)
{
    host.takeSaved (file);
}

void TakeCycle::askedTakeSaved (const juce::File& file)
{
    host.askedTakeSaved (file);
}

void TakeCycle::takeNotSaved (const juce::String& message)
{
    host.takeNotSaved (message);
}

void TakeCycle::takeNotWhole (const juce::String& message)
{
    host.takeNotWhole (message);
}

//==============================================================================
void TakeCycle::shutdown()
{
    closeTail();

    // A take whose job still waits for it is completed; nobody keeps any other.
    for (int i = 0; i < 2; ++i)
    {
        const auto slot = static_cast<size_t> (i);
        getRecorder (i).stop (takes[slot], queued[slot] == takes[slot] ? AudioRecorder::Ending::complete
                                                                        : AudioRecorder::Ending::cut);
    }

    for (auto& recorder : recorders)
    {
        recorder.waitUntilClosed (recorder.getGeneration(), shutdownTimeoutMs);
        recorder.setObserver (nullptr);
    }
}

} // namespace tessaroon
