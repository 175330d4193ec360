#include "engine/recording/AudioRecorder.h"

#include "engine/recording/TakeMaths.h"
#include "engine/files/CheckedWavWriter.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace tessaroon
{

namespace
{
    constexpr int writerPollMilliseconds = 5;
    constexpr int writerChunk = 4096;
    constexpr int closeTimeoutMilliseconds = 30000;
    /** How long the audio thread may wait for the writer when it is allowed to wait at all. */
    constexpr int audioWaitMilliseconds = 60000;
    constexpr double preRollSeconds = 0.5;
    constexpr double longestPaddingSeconds = 600.0;
    constexpr float monoLoopGain = 0.70710677f;
}

//==============================================================================
AudioRecorder::AudioRecorder() = default;

AudioRecorder::~AudioRecorder()
{
    // A take that a holder waits for is completed; nobody keeps any other.
    const auto generation = getGeneration();
    stop (generation, isHeld (generation) ? Ending::complete : Ending::cut);
    waitUntilClosed (generation, closeTimeoutMilliseconds);
    writer.stop();
}

void AudioRecorder::runWriter()
{
    while (! writer.shouldExit())
        if (! serviceWriter())
            writer.wait (writerPollMilliseconds);

    abandonTakeOnWriter();
}

juce::int64 AudioRecorder::longestPadding (double rate) noexcept
{
    return static_cast<juce::int64> (std::ceil (longestPaddingSeconds * rate));
}

void AudioRecorder::prepare (double newSampleRate, int newMaxChannels, int newMaxBlockSize, double fifoSeconds)
{
    const auto capacity = std::max (1, static_cast<int> (std::ceil (fifoSeconds * newSampleRate)));

    // Started with the first prepare, before which no take can begin: a processor that is only
    // scanned or never played starts no writer.
    if (! writer.isRunning())
        writer.start();

    if (newSampleRate == sampleRate && newMaxChannels == maxChannels && capacity == fifoCapacity)
    {
        // Only the block size, if anything: a take in progress goes on, fed in pieces of the new size.
        maxBlockSize = std::max (1, newMaxBlockSize);
        return;
    }

    // A take in progress is completed by the writer in the background, from the pre-roll and the
    // FIFO it was given, which stay as they are.
    stop (getGeneration());
    writer.notify();
    freeRetiredMemory();

    const bool moreChannels = newMaxChannels > maxChannels;
    sampleRate = newSampleRate;
    maxBlockSize = std::max (1, newMaxBlockSize);
    maxChannels = std::max (maxChannels, newMaxChannels);
    const auto preRollLength = static_cast<int> (std::ceil (preRollSeconds * newSampleRate));

    if (moreChannels || capacity != fifoCapacity || memory == nullptr || preRollLength != memory->preRolls[0].getNumSamples())
        replaceMemory (maxChannels, capacity, preRollLength);

    // Only before the first take, or with more channels than ever, which the engine never asks for.
    if (moreChannels)
        writerBuffer.setSize (maxChannels, writerChunk);
}

AudioRecorder::TakeMemory::TakeMemory (int numChannels, int fifoCapacity, int preRollLength)
    : storage (static_cast<size_t> (numChannels)
               * (static_cast<size_t> (fifoCapacity) + numSlots * buffersPerSlot * static_cast<size_t> (preRollLength)))
{
    fifo.prepare (numChannels, fifoCapacity, storage.get());
    auto* next = storage.get() + static_cast<size_t> (numChannels) * static_cast<size_t> (fifoCapacity);
    std::vector<float*> channels;
    channels.reserve (static_cast<size_t> (numChannels) + 1); // never a null array, even for no channels

    const auto referToNext = [&] (juce::AudioBuffer<float>& buffer)
    {
        channels.clear();

        for (int c = 0; c < numChannels; ++c, next += preRollLength)
            channels.push_back (next);

        buffer.setDataToReferTo (channels.data(), numChannels, preRollLength);
    };

    for (size_t slot = 0; slot < numSlots; ++slot)
        for (auto* buffer : { &preRolls[slot], &heldInputs[slot], &heldLoops[slot] })
            referToNext (*buffer);
}

void AudioRecorder::replaceMemory (int numChannels, int capacity, int preRollLength)
{
    auto next = std::make_unique<TakeMemory> (numChannels, capacity, preRollLength);

    if (memory != nullptr)
    {
        retiredOverruns += memory->fifo.getOverrunCount();
        retiredMemory.push_back ({ std::move (memory), getGeneration() });
    }

    memory = std::move (next);
    fifoCapacity = capacity;
    freeRetiredMemory();
}

void AudioRecorder::freeRetiredMemory()
{
    // The writer lets go of a take's FIFO and pre-roll before it counts the take as closed.
    const auto closed = closedGeneration.load();
    retiredMemory.erase (std::remove_if (retiredMemory.begin(), retiredMemory.end(),
                                         [closed] (const RetiredMemory& retired) { return retired.lastTake <= closed; }),
                         retiredMemory.end());
}

void AudioRecorder::setFile (const juce::File& baseFile)
{
    const std::lock_guard<std::mutex> guard (fileLock);
    file = baseFile;
}

juce::File AudioRecorder::getTakeFile (Generation generation) const
{
    const std::lock_guard<std::mutex> guard (fileLock);

    if (generation <= 0)
        return file;

    return file.getSiblingFile (file.getFileNameWithoutExtension() + "-" + juce::String (generation) + file.getFileExtension());
}

bool AudioRecorder::hold (Generation generation, Holder holder) noexcept
{
    switch (holder)
    {
        case Holder::handOver:
            if (generation <= 0)
                return true;

            // Only this thread raises the count, so a count of 0 stays 0 until it does.
            if (handOversPending.load() == 0)
                handOverOldest.store (generation);

            handOversPending.fetch_add (1);
            return true;

        case Holder::save:
            for (auto& place : saveHolds)
            {
                Generation free = 0;

                if (place.compare_exchange_strong (free, generation))
                    return true;
            }

            return false;

        case Holder::takeJob:
            if (generation > heldUpTo.load())
            {
                heldBefore = heldUpTo.load();
                heldUpTo.store (generation);
            }

            return true;
    }

    return false;
}

void AudioRecorder::dropHold (Generation generation, Holder holder) noexcept
{
    switch (holder)
    {
        case Holder::handOver:
            if (generation > 0)
                handOversPending.fetch_sub (1);
            break;

        case Holder::save:
            for (auto& place : saveHolds)
            {
                auto held = generation;

                if (place.compare_exchange_strong (held, 0))
                    break;
            }
            break;

        case Holder::takeJob:
        {
            // Only the audio thread raises it: what it raised to is still there.
            auto held = generation;
            heldUpTo.compare_exchange_strong (held, heldBefore);
            break;
        }
    }
}

void AudioRecorder::release (Generation generation, Holder holder)
{
    if (holder == Holder::takeJob)
    {
        if (generation > releasedUpTo.load())
            releasedUpTo.store (generation);
    }
    else if (generation > 0)
    {
        dropHold (generation, holder);
    }

    removeUnheldFiles();
}

bool AudioRecorder::isHeld (Generation generation) const noexcept
{
    if (generation > releasedUpTo.load() && generation <= heldUpTo.load())
        return true;

    for (const auto& place : saveHolds)
        if (place.load() == generation)
            return true;

    return handOversPending.load() > 0 && generation >= handOverOldest.load();
}

void AudioRecorder::removeUnheldFiles()
{
    const std::lock_guard<std::mutex> guard (removalLock);

    // The newest take's file stays (the views, drag copies and hand-overs read it); so does every
    // file a holder still waits for and every file the writer may still write.
    const auto newest = getGeneration();
    const auto closed = closedGeneration.load();
    bool contiguous = true;

    for (auto g = oldestFile; g < newest && g <= closed; ++g)
    {
        const bool needed = isHeld (g);

        if (! needed)
        {
            getTakeFile (g).deleteFile();
            const std::lock_guard<std::mutex> notes (failureLock);
            lostAudio.erase (g);
            takeNamings.erase (g);
        }

        contiguous = contiguous && ! needed;

        if (contiguous)
            oldestFile = g + 1;
    }
}

void AudioRecorder::setObserver (Observer* newObserver)
{
    const std::lock_guard<std::mutex> guard (observerLock);
    observer = newObserver;
}

//==============================================================================
AudioRecorder::Generation AudioRecorder::startTake (const TakeSettings& settings, const juce::AudioBuffer<float>& ring,
                                                    int ringPosition, Waiting mayWait) noexcept
{
    if (! (sampleRate > 0.0) || settings.numChannels < 1 || settings.lengthInSamples <= 0)
        return 0;

    if (audioGeneration > 0)
    {
        stop (audioGeneration);
        // Whoever won the stop, this thread queues nothing more for that take.
        markEnded (takeFor (audioGeneration), audioGeneration);
    }

    const auto next = audioGeneration + 1;

    // The slot of this take last held the take before the previous one.
    if (closedGeneration.load (std::memory_order_acquire) < next - 2
        && (mayWait == Waiting::never || ! waitForWriterBefore (next)))
        return 0;

    auto& take = takeFor (next);
    take.fifo = &memory->fifo;
    take.preRoll = &memory->preRolls[slotOf (next)];
    take.heldInput = &memory->heldInputs[slotOf (next)];
    take.heldLoop = &memory->heldLoops[slotOf (next)];
    take.heldStart = 0;
    take.heldCount = 0;
    take.numChannels = std::min (settings.numChannels, maxChannels);
    take.length.store (settings.lengthInSamples, std::memory_order_relaxed);
    take.barLength = settings.barLengthInSamples;
    take.cut.store (false, std::memory_order_relaxed);
    take.crossfade = std::clamp (settings.crossfadeSamples, 0,
                                 std::min (take.preRoll->getNumSamples(), ring.getNumSamples()));
    take.bitsPerSample = settings.bitsPerSample;
    take.sampleRate = sampleRate;
    take.naming = { settings.bars, settings.bpm };
    copyPreRoll (take, ring, ringPosition);
    take.framesQueued.store (0, std::memory_order_relaxed);
    take.framesLost.store (0, std::memory_order_relaxed);

    memory->fifo.forgetOwed();
    detector.reset();
    samplesWritten.store (0, std::memory_order_relaxed);
    samplesSkipped.store (0, std::memory_order_relaxed);
    waitingForSignal.store (true, std::memory_order_relaxed);
    takeLength.store (settings.lengthInSamples, std::memory_order_relaxed);
    takeBarCount.store (settings.bars, std::memory_order_relaxed);
    takeBpm.store (settings.bpm, std::memory_order_relaxed);

    audioGeneration = next;
    stateWord.store (pack (next, State::open));
    take.generation.store (next, std::memory_order_release);
    return next;
}

void AudioRecorder::copyPreRoll (Take& take, const juce::AudioBuffer<float>& ring, int ringPosition) noexcept
{
    const int length = take.crossfade;
    const int ringLength = ring.getNumSamples();

    if (length == 0)
        return;

    int from = juce::jlimit (0, ringLength - 1, ringPosition) - length;

    if (from < 0)
        from += ringLength;

    const int firstPart = std::min (length, ringLength - from);

    for (int c = 0; c < take.numChannels; ++c)
    {
        if (c >= ring.getNumChannels() || ring.hasBeenCleared())
        {
            take.preRoll->clear (c, 0, length);
            continue;
        }

        take.preRoll->copyFrom (c, 0, ring, c, from, firstPart);
        take.preRoll->copyFrom (c, firstPart, ring, c, 0, length - firstPart);
    }
}

int AudioRecorder::write (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>* loop, int start,
                          int numSamples) noexcept
{
    if (numSamples <= 0 || audioGeneration == 0)
        return 0;

    auto& take = takeFor (audioGeneration);
    int taken = 0;

    // Raised before the state is read: a stop on another thread either sees it and waits for this
    // write, or this write sees the take closing and queues nothing.
    queueing.store (true);
    const auto word = stateWord.load();

    if (generationOf (word) == audioGeneration && (stateOf (word) == State::open || stateOf (word) == State::recording))
    {
        const auto written = samplesWritten.load (std::memory_order_relaxed);
        const auto length = take.length.load (std::memory_order_relaxed);
        taken = static_cast<int> (std::min<juce::int64> (length - written, numSamples));

        for (int done = 0; done < taken;)
        {
            const int n = std::min (taken - done, maxBlockSize);
            queueFrames (take, input, loop, start + done, n);
            done += n;
        }

        if (written + taken >= length)
            markEnded (take, audioGeneration);
    }

    queueing.store (false);
    return taken;
}

void AudioRecorder::setTakeLength (Generation generation, juce::int64 length) noexcept
{
    auto& take = takeFor (generation);

    // Raised as by a write: a stop on another thread completes the take to one plan or the other.
    queueing.store (true);
    const auto word = stateWord.load();

    if (generation > 0 && generation == audioGeneration && generationOf (word) == generation
        && (stateOf (word) == State::open || stateOf (word) == State::recording)
        && take.endedGeneration.load() < generation)
    {
        const auto planned = std::max (length, samplesWritten.load (std::memory_order_relaxed));
        take.length.store (planned, std::memory_order_relaxed);
        takeLength.store (planned, std::memory_order_relaxed);
    }

    queueing.store (false);
}

void AudioRecorder::queueFrames (Take& take, const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>* loop,
                                 int start, int numFrames) noexcept
{
    // The take's newest crossfade's worth of frames is held back, as where the take ends decides
    // how they fade; the frames before it go on to the writer unfaded.
    const int leaving = std::max (0, take.heldCount + numFrames - take.crossfade);
    const int fromHold = std::min (leaving, take.heldCount);
    queueHeld (take, fromHold);

    const int direct = leaving - fromHold;

    // The frames are rendered in place: the FIFO's storage is the only copy the audio thread makes
    // of a frame that is not held.
    if (direct > 0)
        pushToFifo (take, direct, [&] (juce::AudioBuffer<float>& dest, int offset, int count) {
            renderLiveFrames (take.numChannels, dest, input, loop, start + offset, count);
        });

    holdBack (take, input, loop, start + direct, numFrames - direct);
    samplesWritten.store (samplesWritten.load (std::memory_order_relaxed) + numFrames, std::memory_order_relaxed);
}

template <typename Render>
void AudioRecorder::pushToFifo (Take& take, int numFrames, Render&& render) noexcept
{
    if (waiting == Waiting::allowed)
        waitForRoom (numFrames);

    const auto droppedBefore = take.fifo->getFramesDropped();
    const int entered = take.fifo->push (numFrames, render);

    // Counted before the frames are published: the writer reads it once the take has ended.
    if (const auto dropped = take.fifo->getFramesDropped() - droppedBefore; dropped > 0)
        take.framesLost.store (take.framesLost.load (std::memory_order_relaxed) + dropped, std::memory_order_relaxed);

    take.framesQueued.store (take.framesQueued.load (std::memory_order_relaxed) + entered, std::memory_order_release);
}

template <typename Fn>
void AudioRecorder::forEachHeldRun (const Take& take, int from, int numFrames, Fn&& fn) noexcept
{
    if (numFrames <= 0)
        return;

    const int capacity = take.crossfade;
    const int first = (take.heldStart + from) % capacity;
    const int firstRun = std::min (numFrames, capacity - first);
    fn (first, 0, firstRun);

    if (firstRun < numFrames)
        fn (0, firstRun, numFrames - firstRun);
}

void AudioRecorder::queueHeld (Take& take, int numFrames) noexcept
{
    if (numFrames <= 0)
        return;

    forEachHeldRun (take, 0, numFrames, [&] (int ringIndex, int, int count) {
        pushToFifo (take, count, [&] (juce::AudioBuffer<float>& dest, int offset, int part) {
            renderLiveFrames (take.numChannels, dest, *take.heldInput, take.heldLoop, ringIndex + offset, part);
        });
    });

    take.heldStart = (take.heldStart + numFrames) % take.crossfade;
    take.heldCount -= numFrames;
}

void AudioRecorder::holdBack (Take& take, const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>* loop,
                              int start, int numFrames) noexcept
{
    forEachHeldRun (take, take.heldCount, numFrames, [&] (int ringIndex, int offset, int count) {
        juce::AudioBuffer<float> heldInput (take.heldInput->getArrayOfWritePointers(), take.numChannels, ringIndex, count);
        juce::AudioBuffer<float> heldLoop (take.heldLoop->getArrayOfWritePointers(), take.numChannels, ringIndex, count);
        copyInput (take.numChannels, heldInput, &input, start + offset, count);
        heldLoop.clear();

        if (loop != nullptr)
            addLoop (heldLoop, take.numChannels, *loop, start + offset, count);
    });

    take.heldCount += std::max (0, numFrames);
}

void AudioRecorder::renderLiveFrames (int numChannels, juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& input,
                                      const juce::AudioBuffer<float>* loop, int start, int numFrames) noexcept
{
    copyInput (numChannels, dest, &input, start, numFrames);

    if (loop != nullptr)
        addLoop (dest, numChannels, *loop, start, numFrames);
}

void AudioRecorder::copyInput (int numChannels, juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>* input,
                               int inputStart, int numFrames) noexcept
{
    const bool haveInput = input != nullptr && ! input->hasBeenCleared();

    for (int c = 0; c < numChannels; ++c)
    {
        if (haveInput && c < input->getNumChannels())
            dest.copyFrom (c, 0, *input, c, inputStart, numFrames);
        else
            dest.clear (c, 0, numFrames);
    }
}

void AudioRecorder::renderTakeFrames (const Take& take, juce::int64 end, juce::AudioBuffer<float>& dest,
                                      const juce::AudioBuffer<float>* input, int inputStart, juce::int64 position,
                                      int numFrames) noexcept
{
    const int fadeLength = take.crossfade;
    const auto fadeStart = end - fadeLength;
    const int firstFaded = static_cast<int> (juce::jlimit<juce::int64> (0, numFrames, fadeStart - position));
    copyInput (take.numChannels, dest, input, inputStart, numFrames);

    for (int c = 0; c < take.numChannels; ++c)
    {
        auto* out = dest.getWritePointer (c);
        const auto* preRoll = take.preRoll->getReadPointer (c);

        for (int j = firstFaded; j < numFrames; ++j)
        {
            const auto t = static_cast<int> (position + j - fadeStart);
            out[j] = TakeMaths::crossfade (out[j], preRoll[t], t, fadeLength);
        }
    }
}

void AudioRecorder::addLoop (juce::AudioBuffer<float>& dest, int numChannels, const juce::AudioBuffer<float>& loop,
                             int loopStart, int numFrames) noexcept
{
    if (loop.hasBeenCleared())
        return;

    const bool monoLoop = numChannels == 2 && loop.getNumChannels() == 1;
    const float gain = monoLoop ? monoLoopGain : 1.0f;

    for (int c = 0; c < numChannels; ++c)
    {
        const int loopChannel = monoLoop ? 0 : c;

        if (loopChannel < loop.getNumChannels())
            dest.addFrom (c, 0, loop, loopChannel, loopStart, numFrames, gain);
    }
}

void AudioRecorder::scanForSignal (const float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    if (audioGeneration == 0 || ! waitingForSignal.load (std::memory_order_relaxed))
        return;

    const auto before = samplesSkipped.load (std::memory_order_relaxed);
    const int found = detector.scan (channels, numChannels, start, numSamples, threshold.load());

    if (found < 0)
    {
        samplesSkipped.store (before + numSamples, std::memory_order_relaxed);
        return;
    }

    samplesSkipped.store (before + found, std::memory_order_relaxed);
    waitingForSignal.store (false, std::memory_order_relaxed);
}

//==============================================================================
bool AudioRecorder::stop (Generation generation, Ending ending) noexcept
{
    auto word = stateWord.load();

    for (;;)
    {
        const auto state = stateOf (word);

        if (generation <= 0 || generationOf (word) != generation || (state != State::open && state != State::recording))
            return false;

        if (stateWord.compare_exchange_weak (word, pack (generation, State::closing)))
            break;
    }

    // A write that saw the take still recording may be queueing its last frames; once it is done
    // the take's frame count is final. On the audio thread itself no write is in progress.
    while (queueing.load())
        std::this_thread::yield();

    // A take that already reached its length keeps all of it: frames the FIFO still owes it
    // are part of it.
    auto& take = takeFor (generation);

    if (ending == Ending::cut && take.endedGeneration.load() < generation)
        take.cut.store (true);

    // The writer sees the take closing at its next poll: waking it would take the lock of its
    // event, and the audio thread stops takes too. Whoever waits for the take wakes it itself.
    markEnded (take, generation);
    return true;
}

bool AudioRecorder::waitForRoom (int numFrames) noexcept
{
    // The writer frees room as it writes; a writer that cannot keep up within the wait still
    // leaves the take its full length (the frames become an overrun).
    for (const auto deadline = juce::Time::getMillisecondCounter() + audioWaitMilliseconds;
         memory->fifo.getCapacity() - memory->fifo.getNumReady() < numFrames;)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        writer.notify();
        writerProgress.wait (1);
    }

    return true;
}

bool AudioRecorder::waitForWriterBefore (Generation generation) noexcept
{
    for (const auto deadline = juce::Time::getMillisecondCounter() + audioWaitMilliseconds;
         closedGeneration.load() < generation - 2;)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        writer.notify();
        writerProgress.wait (1);
    }

    return true;
}

AudioRecorder::Outcome AudioRecorder::waitUntilClosed (Generation generation, int timeoutMs)
{
    if (generation <= 0 || generation > getGeneration())
        return Outcome::failed;

    writer.notify();

    {
        std::unique_lock<std::mutex> lock (closedMutex);

        if (! closedCondition.wait_for (lock, std::chrono::milliseconds (timeoutMs),
                                        [&] { return closedGeneration.load() >= generation; }))
            return Outcome::pending;
    }

    // The writer removes the file of a take it could not write.
    return getTakeFile (generation).existsAsFile() ? Outcome::complete : Outcome::failed;
}

bool AudioRecorder::holdsTake (Generation generation) const
{
    return generation > 0 && closedGeneration.load() >= generation && getTakeFile (generation).existsAsFile();
}

AudioRecorder::State AudioRecorder::getState() const noexcept
{
    return stateOf (stateWord.load());
}

AudioRecorder::Generation AudioRecorder::getGeneration() const noexcept
{
    return generationOf (stateWord.load());
}

bool AudioRecorder::isWriting() const noexcept
{
    const auto state = getState();
    return state == State::open || state == State::recording;
}

double AudioRecorder::getTakeSeconds() const noexcept
{
    return sampleRate > 0.0 ? static_cast<double> (getTakeLength()) / sampleRate : 0.0;
}

juce::uint64 AudioRecorder::pack (Generation generation, State state) noexcept
{
    return (static_cast<juce::uint64> (generation) << 2) | static_cast<juce::uint64> (state);
}

AudioRecorder::Generation AudioRecorder::generationOf (juce::uint64 word) noexcept
{
    return static_cast<Generation> (word >> 2);
}

AudioRecorder::State AudioRecorder::stateOf (juce::uint64 word) noexcept
{
    return static_cast<State> (word & 3);
}

void AudioRecorder::markEnded (Take& take, Generation generation) noexcept
{
    auto ended = take.endedGeneration.load();

    while (ended < generation && ! take.endedGeneration.compare_exchange_weak (ended, generation))
    {
    }
}

//==============================================================================
bool AudioRecorder::serviceWriter()
{
    if (writerTake == nullptr)
    {
        const auto next = closedGeneration.load() + 1;
        auto& take = takeFor (next);

        if (take.generation.load (std::memory_order_acquire) != next)
            return false;

        openTakeOnWriter (take, next);
        return true;
    }

    auto& take = *writerTake;
    const auto queued = take.framesQueued.load (std::memory_order_acquire);

    if (framesDone < queued)
    {
        const auto n = static_cast<int> (std::min<juce::int64> ({ queued - framesDone, take.fifo->getNumReady(),
                                                                  writerBuffer.getNumSamples() }));
        if (n == 0)
            return false;

        take.fifo->pop (writerBuffer, n);
        writerProgress.signal();
        writeOnWriter (n);
        return true;
    }

    // The end mark is read before the final count: every frame queued before the take ended is in.
    if (take.endedGeneration.load (std::memory_order_acquire) >= writerGeneration
        && framesDone == take.framesQueued.load (std::memory_order_acquire))
    {
        const auto end = paddedEnd();
        writeHeldOnWriter (end);
        padOnWriter (end);
        closeTakeOnWriter();
        return true;
    }

    return false;
}

void AudioRecorder::openTakeOnWriter (Take& take, Generation generation)
{
    writerTake = &take;
    writerGeneration = generation;
    framesDone = 0;
    removeUnheldFiles();

    // The file is new: each take has its own. An old one of that name is replaced.
    const auto takeFile = getTakeFile (generation);
    fileWriter = std::make_unique<CheckedWavWriter> (takeFile, take.numChannels,
                                                     WavEncoding { take.sampleRate, take.bitsPerSample, {}, 0 });
    writeFailed = false;

    if (fileWriter->getStatus().failed())
        failOnWriter (fileWriter->getStatus().getErrorMessage());

    {
        const std::lock_guard<std::mutex> guard (failureLock);
        takeNamings[generation] = take.naming;
    }

    auto expected = pack (generation, State::open);
    stateWord.compare_exchange_strong (expected, pack (generation, State::recording));

    const std::lock_guard<std::mutex> guard (observerLock);

    if (observer != nullptr)
        observer->takeOpened (*this, { generation, takeFile, take.numChannels, take.sampleRate, take.length.load() });
}

void AudioRecorder::failOnWriter (const juce::String& why)
{
    if (writeFailed)
        return;

    juce::Logger::writeToLog ("Audio Recorder: take " + juce::String (writerGeneration) + " not recorded: " + why);
    writeFailed = true;

    const std::lock_guard<std::mutex> guard (failureLock);
    failureNotes[static_cast<size_t> (writerGeneration) % failureNotes.size()] = { writerGeneration, why };
}

void AudioRecorder::noteLostAudioOnWriter()
{
    // The take has ended: the audio thread counts nothing more for it.
    const auto frames = writerTake->framesLost.load (std::memory_order_relaxed);

    if (frames <= 0 || writeFailed)
        return;

    const std::lock_guard<std::mutex> guard (failureLock);
    lostAudio[writerGeneration] = { frames, static_cast<double> (frames) / writerTake->sampleRate };
}

std::optional<AudioRecorder::TakeNaming> AudioRecorder::getTakeNaming (Generation generation) const
{
    const std::lock_guard<std::mutex> guard (failureLock);
    const auto found = takeNamings.find (generation);
    return found != takeNamings.end() ? std::optional<TakeNaming> (found->second) : std::nullopt;
}

AudioRecorder::LostAudio AudioRecorder::getLostAudio (Generation generation) const
{
    const std::lock_guard<std::mutex> guard (failureLock);
    const auto found = lostAudio.find (generation);
    return found != lostAudio.end() ? found->second : LostAudio {};
}

juce::Result AudioRecorder::getWriteResult (Generation generation) const
{
    const std::lock_guard<std::mutex> guard (failureLock);
    const auto& note = failureNotes[static_cast<size_t> (generation) % failureNotes.size()];
    return generation > 0 && note.generation == generation ? juce::Result::fail (note.why) : juce::Result::ok();
}

void AudioRecorder::writeOnWriter (int numFrames)
{
    if (fileWriter != nullptr && ! writeFailed && ! fileWriter->write (writerBuffer, 0, numFrames))
        failOnWriter (fileWriter->getStatus().getErrorMessage());

    {
        const std::lock_guard<std::mutex> guard (observerLock);

        if (observer != nullptr)
            observer->framesWritten (*this, writerGeneration, framesDone, writerBuffer, numFrames);
    }

    framesDone += numFrames;
}

juce::int64 AudioRecorder::paddedEnd() const
{
    const auto& take = *writerTake;
    const auto given = framesDone + take.heldCount;

    if (take.cut.load() || writeFailed)
        return given;

    const auto longest = longestPadding (take.sampleRate);
    const auto length = std::max (take.length.load(), given);

    if (length - given <= longest)
        return length;

    // Too much silence to write: the take ends with the bar in progress, or after the longest
    // padding when even that bar is longer.
    const auto barEnd = take.barLength > 0.0
                            ? static_cast<juce::int64> (std::ceil (std::ceil (static_cast<double> (given) / take.barLength)
                                                                   * take.barLength))
                            : length;
    return std::min ({ length, barEnd, given + longest });
}

void AudioRecorder::writeHeldOnWriter (juce::int64 end)
{
    auto& take = *writerTake;

    for (int done = 0; done < take.heldCount;)
    {
        const int n = std::min (take.heldCount - done, writerBuffer.getNumSamples());

        forEachHeldRun (take, done, n, [&] (int ringIndex, int offset, int count) {
            juce::AudioBuffer<float> dest (writerBuffer.getArrayOfWritePointers(), take.numChannels, offset, count);
            renderTakeFrames (take, end, dest, take.heldInput, ringIndex, framesDone + offset, count);
            addLoop (dest, take.numChannels, *take.heldLoop, ringIndex, count);
        });

        writeOnWriter (n);
        done += n;
    }
}

void AudioRecorder::padOnWriter (juce::int64 end)
{
    const auto length = writerTake->length.load();

    if (end < length && ! writerTake->cut.load() && ! writeFailed)
        juce::Logger::writeToLog ("Audio Recorder: take " + juce::String (writerGeneration) + " closed after "
                                  + juce::String (end) + " of its " + juce::String (length)
                                  + " samples: completing it would write more than ten minutes of silence");

    // What never arrived is silent input: the take keeps its length, and its end fades where it
    // now ends. The end stays the writer's own: the audio thread still reads the take's length
    // while a take that reached it waits to be closed.
    while (framesDone < end)
    {
        const auto n = static_cast<int> (std::min<juce::int64> (end - framesDone, writerBuffer.getNumSamples()));
        renderTakeFrames (*writerTake, end, writerBuffer, nullptr, 0, framesDone, n);
        writeOnWriter (n);
    }
}

void AudioRecorder::closeTakeOnWriter()
{
    // Closing checks that the file holds every frame and its header says so.
    if (fileWriter != nullptr && ! writeFailed)
        if (const auto closed = fileWriter->close(); closed.failed())
            failOnWriter (closed.getErrorMessage());

    fileWriter.reset();

    // A take that could not be written leaves no file: nothing half-written is ever taken for it.
    if (writeFailed)
        getTakeFile (writerGeneration).deleteFile();

    noteLostAudioOnWriter();

    auto word = stateWord.load();

    while (generationOf (word) == writerGeneration && stateOf (word) != State::idle
           && ! stateWord.compare_exchange_weak (word, pack (writerGeneration, State::idle)))
    {
    }

    writerTake = nullptr;

    {
        const std::lock_guard<std::mutex> guard (closedMutex);
        closedGeneration.store (writerGeneration);
    }

    closedCondition.notify_all();
    writerProgress.signal();
}

void AudioRecorder::abandonTakeOnWriter()
{
    if (writerTake == nullptr)
        return;

    // The thread is stopping before the take could be completed.
    failOnWriter ("the recorder was deleted before the take was complete");
    closeTakeOnWriter();
}

} // namespace tessaroon
