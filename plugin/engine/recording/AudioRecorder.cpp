#include "engine/recording/AudioRecorder.h"

#include "engine/recording/TakeMaths.h"

#include <cmath>
#include <thread>

namespace tessaroon
{

namespace
{
    constexpr int writerPollMilliseconds = 5;
    constexpr int minWriterChunk = 4096;
    constexpr int closeTimeoutMilliseconds = 30000;
    constexpr double preRollSeconds = 0.5;
    constexpr float monoLoopGain = 0.70710677f;

    std::unique_ptr<juce::AudioFormatWriter> createTakeWriter (const juce::File& file, double sampleRate,
                                                               int numChannels, int bitsPerSample)
    {
        auto stream = file.createOutputStream (32768);

        // The stream appends to what the file holds: an earlier, longer take must not survive
        // behind this one.
        if (stream == nullptr || ! stream->setPosition (0) || stream->truncate().failed())
            return nullptr;

        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            stream.get(), sampleRate, static_cast<unsigned int> (numChannels), bitsPerSample, {}, 0));

        if (writer != nullptr)
            stream.release(); // now owned by the writer

        return writer;
    }
}

//==============================================================================
class AudioRecorder::WriterThread : public juce::Thread
{
public:
    explicit WriterThread (AudioRecorder& recorderToServe)
        : juce::Thread ("Audio Recorder Thread"), recorder (recorderToServe)
    {
    }

    void run() override
    {
        while (! threadShouldExit())
            if (! recorder.serviceWriter())
                wait (writerPollMilliseconds);

        recorder.abandonTakeOnWriter();
    }

private:
    AudioRecorder& recorder;
};

//==============================================================================
AudioRecorder::AudioRecorder() : thread (std::make_unique<WriterThread> (*this))
{
    thread->startThread (juce::Thread::Priority::low);
}

AudioRecorder::~AudioRecorder()
{
    closeAndWait (getGeneration(), closeTimeoutMilliseconds);
    thread->stopThread (5000);
}

void AudioRecorder::prepare (double newSampleRate, int newMaxChannels, int newMaxBlockSize, double fifoSeconds)
{
    const auto capacity = std::max (1, static_cast<int> (std::ceil (fifoSeconds * newSampleRate)));

    if (newSampleRate == sampleRate && newMaxChannels == maxChannels && newMaxBlockSize == maxBlockSize
        && capacity == fifoCapacity)
        return;

    const auto generation = getGeneration();
    closeAndWait (generation, closeTimeoutMilliseconds);

    // The writer still holds the take: its buffers must stay as they are.
    if (closedGeneration.load() < generation)
    {
        jassertfalse;
        return;
    }

    sampleRate = newSampleRate;
    maxChannels = newMaxChannels;
    maxBlockSize = std::max (1, newMaxBlockSize);
    fifoCapacity = capacity;

    fifo.prepare (maxChannels, fifoCapacity);

    for (auto& take : takes)
    {
        take.preRoll.setSize (maxChannels, static_cast<int> (std::ceil (preRollSeconds * sampleRate)));
        take.preRoll.clear();
    }

    block.setSize (maxChannels, maxBlockSize);
    writerBuffer.setSize (maxChannels, std::max (maxBlockSize, minWriterChunk));
}

void AudioRecorder::setFile (const juce::File& takeFile)
{
    const std::lock_guard<std::mutex> guard (fileLock);
    file = takeFile;
}

void AudioRecorder::setObserver (Observer* newObserver)
{
    const std::lock_guard<std::mutex> guard (observerLock);
    observer = newObserver;
}

juce::File AudioRecorder::getFile() const
{
    const std::lock_guard<std::mutex> guard (fileLock);
    return file;
}

//==============================================================================
AudioRecorder::Generation AudioRecorder::startTake (const TakeSettings& settings, const juce::AudioBuffer<float>& ring,
                                                    int ringPosition) noexcept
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
    if (closedGeneration.load (std::memory_order_acquire) < next - 2)
        return 0;

    auto& take = takeFor (next);
    take.numChannels = std::min (settings.numChannels, maxChannels);
    take.length = settings.lengthInSamples;
    take.crossfade = std::clamp (settings.crossfadeSamples, 0,
                                 std::min (take.preRoll.getNumSamples(), ring.getNumSamples()));
    take.bitsPerSample = settings.bitsPerSample;
    take.sampleRate = sampleRate;
    copyPreRoll (take, ring, ringPosition);
    take.framesQueued.store (0, std::memory_order_relaxed);
    take.outcome.store (Outcome::pending, std::memory_order_relaxed);

    fifo.forgetOwed();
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
            take.preRoll.clear (c, 0, length);
            continue;
        }

        take.preRoll.copyFrom (c, 0, ring, c, from, firstPart);
        take.preRoll.copyFrom (c, firstPart, ring, c, 0, length - firstPart);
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
        taken = static_cast<int> (std::min<juce::int64> (take.length - written, numSamples));

        for (int done = 0; done < taken;)
        {
            const int n = std::min (taken - done, maxBlockSize);
            queueFrames (take, input, loop, start + done, n);
            done += n;
        }

        if (written + taken >= take.length)
            markEnded (take, audioGeneration);
    }

    queueing.store (false);
    return taken;
}

void AudioRecorder::queueFrames (Take& take, const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>* loop,
                                 int start, int numFrames) noexcept
{
    const auto position = samplesWritten.load (std::memory_order_relaxed);
    renderTakeFrames (take, block, &input, start, position, numFrames);

    if (loop != nullptr)
        addLoop (block, take.numChannels, *loop, start, numFrames);

    const int entered = fifo.push (block, 0, numFrames);
    take.framesQueued.store (take.framesQueued.load (std::memory_order_relaxed) + entered, std::memory_order_release);
    samplesWritten.store (position + numFrames, std::memory_order_relaxed);
}

void AudioRecorder::renderTakeFrames (const Take& take, juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>* input,
                                      int inputStart, juce::int64 position, int numFrames) noexcept
{
    const bool haveInput = input != nullptr && ! input->hasBeenCleared();
    const int fadeLength = take.crossfade;
    const auto fadeStart = take.length - fadeLength;
    const int firstFaded = static_cast<int> (juce::jlimit<juce::int64> (0, numFrames, fadeStart - position));

    for (int c = 0; c < take.numChannels; ++c)
    {
        if (haveInput && c < input->getNumChannels())
            dest.copyFrom (c, 0, *input, c, inputStart, numFrames);
        else
            dest.clear (c, 0, numFrames);

        auto* out = dest.getWritePointer (c);
        const auto* preRoll = take.preRoll.getReadPointer (c);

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
bool AudioRecorder::stop (Generation generation) noexcept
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

    markEnded (takeFor (generation), generation);
    return true;
}

AudioRecorder::Outcome AudioRecorder::waitUntilClosed (Generation generation, int timeoutMs)
{
    if (generation <= 0 || generation > getGeneration())
        return Outcome::failed;

    thread->notify();

    {
        std::unique_lock<std::mutex> lock (closedMutex);

        if (! closedCondition.wait_for (lock, std::chrono::milliseconds (timeoutMs),
                                        [&] { return closedGeneration.load() >= generation; }))
            return Outcome::pending;
    }

    const auto outcome = takeFor (generation).outcome.load();
    return getGeneration() == generation ? outcome : Outcome::superseded;
}

bool AudioRecorder::holdsTake (Generation generation) const noexcept
{
    // Checked last: while the generation is unchanged, the slot read above still belongs to the take.
    return generation > 0 && closedGeneration.load() >= generation
           && takeFor (generation).outcome.load() == Outcome::complete && getGeneration() == generation;
}

void AudioRecorder::closeAndWait (Generation generation, int timeoutMs)
{
    if (generation <= 0)
        return;

    stop (generation);
    waitUntilClosed (generation, timeoutMs);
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
        const auto n = static_cast<int> (std::min<juce::int64> ({ queued - framesDone, fifo.getNumReady(),
                                                                  writerBuffer.getNumSamples() }));
        if (n == 0)
            return false;

        fifo.pop (writerBuffer, n);
        writeOnWriter (n);
        return true;
    }

    // The end mark is read before the final count: every frame queued before the take ended is in.
    if (take.endedGeneration.load (std::memory_order_acquire) >= writerGeneration
        && framesDone == take.framesQueued.load (std::memory_order_acquire))
    {
        padOnWriter();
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

    const auto takeFile = getFile();
    fileWriter = createTakeWriter (takeFile, take.sampleRate, take.numChannels, take.bitsPerSample);
    writeFailed = fileWriter == nullptr;

    if (writeFailed)
        juce::Logger::writeToLog ("Audio Recorder: could not open the take file " + takeFile.getFullPathName()
                                  + " for " + juce::String (take.bitsPerSample) + "-bit WAV");

    auto expected = pack (generation, State::open);
    stateWord.compare_exchange_strong (expected, pack (generation, State::recording));

    const std::lock_guard<std::mutex> guard (observerLock);

    if (observer != nullptr)
        observer->takeOpened (*this, { generation, takeFile, take.numChannels, take.sampleRate, take.length });
}

void AudioRecorder::writeOnWriter (int numFrames)
{
    if (fileWriter != nullptr && ! writeFailed && ! fileWriter->writeFromAudioSampleBuffer (writerBuffer, 0, numFrames))
        writeFailed = true;

    {
        const std::lock_guard<std::mutex> guard (observerLock);

        if (observer != nullptr)
            observer->framesWritten (*this, writerGeneration, framesDone, writerBuffer, numFrames);
    }

    framesDone += numFrames;
}

void AudioRecorder::padOnWriter()
{
    // What never arrived is silent input: the take keeps its length and its end still fades.
    while (framesDone < writerTake->length)
    {
        const auto n = static_cast<int> (std::min<juce::int64> (writerTake->length - framesDone, writerBuffer.getNumSamples()));
        renderTakeFrames (*writerTake, writerBuffer, nullptr, 0, framesDone, n);
        writeOnWriter (n);
    }
}

void AudioRecorder::closeTakeOnWriter()
{
    if (fileWriter != nullptr && ! fileWriter->flush())
        writeFailed = true;

    fileWriter.reset();
    writerTake->outcome.store (writeFailed ? Outcome::failed : Outcome::complete);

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
}

void AudioRecorder::abandonTakeOnWriter()
{
    if (writerTake == nullptr)
        return;

    // The thread is stopping before the take could be completed: close the file as it stands.
    writeFailed = true;
    closeTakeOnWriter();
}

} // namespace tessaroon
