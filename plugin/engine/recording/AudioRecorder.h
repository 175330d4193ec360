#pragma once

#include "engine/recording/FrameFifo.h"
#include "engine/recording/SignalDetector.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tessaroon
{

/**
    Records takes of an exact length into one WAV file, which each take replaces.

    Threads:
    - The audio thread begins a take (startTake), feeds it (write, scanForSignal) and may end it
      (stop). It never touches the disk, never waits and never allocates there.
    - The writer thread "Audio Recorder Thread" opens each take's file (truncating what it held),
      writes the frames the audio thread queued, fills a take that ended early with silence up to
      its length, and closes the file.
    - Any other thread may end a take (stop) and wait until it is closed (waitUntilClosed).

    Frames travel through a FIFO sized in seconds. When it is full the frames that do not fit are
    counted as an overrun and written as silence in their place: a take always has its full length.

    Every take has a generation number, counted from 1. A stop or a wait names its take, so a late
    request for an earlier take never touches the next one. The file is written by one take at a
    time, in order: a take that begins while the previous one is still closing waits for it in the
    FIFO and still starts at its exact sample.

    The recorder's state is that of its newest take:
    - idle:      no take in progress; the file holds the last closed take.
    - open:      the take has begun; the writer is opening its file.
    - recording: the writer writes the take; write() accepts frames while open or recording.
    - closing:   the take was stopped; the writer completes and closes it, then the state is idle.
    A take that reaches its length closes by itself.
*/
class AudioRecorder
{
public:
    enum class State { idle, open, recording, closing };

    /** Identifies one take of this recorder; 0 is no take. */
    using Generation = juce::int64;

    /** What the audio thread knows when a take begins. */
    struct TakeSettings
    {
        int numChannels = 2;              ///< channels of the take file: 1 or 2
        juce::int64 lengthInSamples = 0;  ///< the take's exact length
        int crossfadeSamples = 0;         ///< length of the closing fade into the pre-roll; 0 for none
        int bitsPerSample = 24;           ///< WAV bit depth: 8, 16, 24 or 32 (float)
        int bars = 0;                     ///< the take's bar count, kept for naming
        double bpm = 0.0;                 ///< the take's tempo, kept for naming
    };

    /** How a take ended. */
    enum class Outcome
    {
        complete,   ///< closed with its full length; the file holds it
        failed,     ///< its file or WAV writer could not be opened, or writing failed
        superseded, ///< a newer take has begun on this recorder and replaces the file
        pending     ///< not closed yet (the wait timed out)
    };

    /** A take's file as the writer opens it. */
    struct OpenedTake
    {
        Generation generation = 0;
        juce::File file;
        int numChannels = 0;
        double sampleRate = 0.0;
        juce::int64 lengthInSamples = 0;
    };

    /** Receives every take as the writer writes it, e.g. to draw its waveform. Both operations run
        on the recorder's writer thread and must not call setObserver. */
    class Observer
    {
    public:
        virtual ~Observer() = default;

        /** A take's file was opened (or failed to open) and its frames follow. [writer] */
        virtual void takeOpened (const AudioRecorder& recorder, const OpenedTake& take) = 0;

        /** numFrames frames of the take went to its file at the given position. [writer] */
        virtual void framesWritten (const AudioRecorder& recorder, Generation generation, juce::int64 position,
                                    const juce::AudioBuffer<float>& frames, int numFrames) = 0;
    };

    /** Starts the writer thread "Audio Recorder Thread" at low priority. [message] */
    AudioRecorder();

    /** Completes a take in progress with silence, waits for its file to close (up to 30 s) and
        stops the writer thread. [message] */
    ~AudioRecorder();

    /** Allocates the FIFO and the buffers: takes of up to maxChannels channels at sampleRate, fed
        in blocks of any size (longer blocks are taken in pieces of maxBlockSize). A take in progress
        is completed and closed first, which waits. Returns at once when nothing changed, so the
        audio thread may call it again with the same values. [message] */
    void prepare (double sampleRate, int maxChannels, int maxBlockSize, double fifoSeconds = 4.0);

    /** Sets the file that the following takes write. [message] */
    void setFile (const juce::File& takeFile);

    /** The file that takes write. [message, job; not the audio thread, it takes a small lock] */
    juce::File getFile() const;

    /** Sets the observer of the takes, or none; not owned. Once it returns, no call to the previous
        observer is in progress or will follow, so that one may be deleted. [message] */
    void setObserver (Observer* newObserver);

    /** The RMS level that a take's signal must rise above (default 0.01). [any] */
    void setSilenceThreshold (double level) noexcept { threshold.store (level); }

    /** Begins a take. A take of this recorder still in progress is stopped first (completed with
        silence). The pre-roll is the crossfade length of ring samples that end just before
        ringPosition (wrapping at the ring's end); the take's last samples fade into it.
        Returns the take's generation, or 0 when no take could begin: not prepared, no channels,
        no length, or the writer is still busy with the take before the previous one. [audio] */
    Generation startTake (const TakeSettings& settings, const juce::AudioBuffer<float>& ring, int ringPosition) noexcept;

    /** Appends input [start, start + numSamples) to the running take, with the loop added after the
        closing fade when loop is given (a one-channel loop enters both channels of a two-channel
        take at -3 dB). A buffer flagged as clear counts as silence. Returns how many of the samples
        belong to the take: 0 when no take accepts frames or the take is full. [audio] */
    int write (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>* loop, int start, int numSamples) noexcept;

    /** Silence detection while the take waits for signal: see SignalDetector. Counts the samples
        that pass before the signal is found. [audio] */
    void scanForSignal (const float* const* channels, int numChannels, int start, int numSamples) noexcept;

    /** Ends take `generation` if it is still open or recording: the writer completes it with
        silence to its length and closes it. A stop for any other take does nothing. Never waits
        for the disk. Returns true when this call ended the take. [any] */
    bool stop (Generation generation) noexcept;

    /** Waits until take `generation` is closed, up to timeoutMs. Does not stop it. Never call it on
        the audio thread. [message, job] */
    Outcome waitUntilClosed (Generation generation, int timeoutMs);

    /** True when the file holds take `generation`, complete and closed: it may be copied. A copy
        made while this holds before and after is the take. [any] */
    bool holdsTake (Generation generation) const noexcept;

    /** The state of the newest take. [any] */
    State getState() const noexcept;

    /** The generation of the newest take, 0 before the first. [any] */
    Generation getGeneration() const noexcept;

    /** True while the newest take accepts frames (open or recording). [any] */
    bool isWriting() const noexcept;

    /** Samples of the newest take passed to write() so far. [any] */
    juce::int64 getSamplesWritten() const noexcept { return samplesWritten.load (std::memory_order_relaxed); }

    /** Samples of the newest take that passed before its signal was found. [any] */
    juce::int64 getSamplesSkipped() const noexcept { return samplesSkipped.load (std::memory_order_relaxed); }

    /** True until the newest take carries signal above the threshold. [any] */
    bool isWaitingForSignal() const noexcept { return waitingForSignal.load (std::memory_order_relaxed); }

    /** The newest take's length in samples, bar count and tempo. [any; consistent on the audio thread] */
    juce::int64 getTakeLength() const noexcept { return takeLength.load (std::memory_order_relaxed); }
    int getTakeBarCount() const noexcept { return takeBarCount.load (std::memory_order_relaxed); }
    double getTakeBpm() const noexcept { return takeBpm.load (std::memory_order_relaxed); }

    /** The newest take's length in seconds. [any] */
    double getTakeSeconds() const noexcept;

    /** Frames queued for the writer and not yet taken by it: how far it lags. [any] */
    int getQueuedFrames() const noexcept { return fifo.getNumReady(); }

    /** Writes that found the FIFO full, since construction. [any] */
    juce::int64 getOverrunCount() const noexcept { return fifo.getOverrunCount(); }

private:
    class WriterThread;

    /** One take's data shared by the audio thread and the writer. Two of them alternate, so a take
        can begin while the previous one is still being closed. */
    struct Take
    {
        // Written by the audio thread before `generation` is published; read by the writer after.
        juce::AudioBuffer<float> preRoll;
        juce::int64 length = 0;
        int crossfade = 0;
        int numChannels = 0;
        int bitsPerSample = 24;
        double sampleRate = 0.0;

        std::atomic<Generation> generation { 0 };          // audio thread publishes, writer reads
        std::atomic<juce::int64> framesQueued { 0 };       // audio thread writes, writer reads
        // The newest generation ended in this slot. Only ever raised, so a late stop of an earlier
        // take that used the slot cannot end the take that uses it now. Any thread raises it.
        std::atomic<Generation> endedGeneration { 0 };
        std::atomic<Outcome> outcome { Outcome::pending }; // writer writes, any reads
    };

    static juce::uint64 pack (Generation generation, State state) noexcept;
    static void markEnded (Take& take, Generation generation) noexcept;
    static Generation generationOf (juce::uint64 word) noexcept;
    static State stateOf (juce::uint64 word) noexcept;

    Take& takeFor (Generation generation) noexcept { return takes[(size_t) (generation & 1)]; }
    const Take& takeFor (Generation generation) const noexcept { return takes[(size_t) (generation & 1)]; }

    void copyPreRoll (Take& take, const juce::AudioBuffer<float>& ring, int ringPosition) noexcept;
    void queueFrames (Take& take, const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>* loop,
                      int start, int numFrames) noexcept;
    static void renderTakeFrames (const Take& take, juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>* input,
                                  int inputStart, juce::int64 position, int numFrames) noexcept;
    static void addLoop (juce::AudioBuffer<float>& dest, int numChannels, const juce::AudioBuffer<float>& loop,
                         int loopStart, int numFrames) noexcept;
    void closeAndWait (Generation generation, int timeoutMs);

    // Writer thread.
    bool serviceWriter();
    void openTakeOnWriter (Take& take, Generation generation);
    void writeOnWriter (int numFrames);
    void padOnWriter();
    void closeTakeOnWriter();
    void abandonTakeOnWriter();

    std::unique_ptr<WriterThread> thread;

    mutable std::mutex fileLock; // guards `file` between the message thread and the writer
    juce::File file;

    std::mutex observerLock; // held by the writer while it calls the observer
    Observer* observer = nullptr;
    std::atomic<double> threshold { 0.01 };

    // Set by prepare while no take is in progress.
    double sampleRate = 0.0;
    int maxChannels = 0;
    int maxBlockSize = 0;
    int fifoCapacity = 0;
    FrameFifo fifo;
    std::array<Take, 2> takes;

    // The state word: the newest take's generation and state. Changed by compare-and-swap by the
    // audio thread, the writer and stopping threads.
    std::atomic<juce::uint64> stateWord { 0 };
    // Raised by the audio thread while it queues frames, so that a stop from another thread can
    // wait out a write that saw the take still recording.
    std::atomic<bool> queueing { false };

    // Audio thread only.
    Generation audioGeneration = 0;
    juce::AudioBuffer<float> block;
    SignalDetector detector;

    // Written by the audio thread, read by any.
    std::atomic<juce::int64> samplesWritten { 0 };
    std::atomic<juce::int64> samplesSkipped { 0 };
    std::atomic<bool> waitingForSignal { true };
    std::atomic<juce::int64> takeLength { 0 };
    std::atomic<int> takeBarCount { 0 };
    std::atomic<double> takeBpm { 0.0 };

    // Writer thread only.
    Take* writerTake = nullptr;
    Generation writerGeneration = 0;
    juce::int64 framesDone = 0;
    std::unique_ptr<juce::AudioFormatWriter> fileWriter;
    bool writeFailed = false;
    juce::AudioBuffer<float> writerBuffer;

    // Written by the writer when a take is closed; waited for by waitUntilClosed.
    std::atomic<Generation> closedGeneration { 0 };
    std::mutex closedMutex;
    std::condition_variable closedCondition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRecorder)
};

} // namespace tessaroon
