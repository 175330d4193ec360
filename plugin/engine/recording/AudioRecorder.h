#pragma once

#include "engine/threads/WorkerThread.h"
#include "engine/recording/CommittedSamples.h"
#include "engine/recording/FrameFifo.h"
#include "engine/recording/SignalDetector.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <vector>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace tessaroon
{

class CheckedWavWriter;

/**
    Records takes of an exact length, each into a WAV file of its own.

    Threads:
    - The audio thread begins a take (startTake), feeds it (write, scanForSignal) and may end it
      (stop). It never touches the disk and never allocates there; it waits only where it was
      told that it may (Waiting::allowed, for a host that renders offline).
    - The writer thread "Audio Recorder Thread" opens each take's file, writes the frames the
      audio thread queued, fills a take that ended early with silence up to its length, closes
      the file, and removes the files of earlier takes that nobody holds any more.
    - Any other thread may end a take (stop), wait until it is closed (waitUntilClosed) and hold
      a take's file for later work (hold, release).

    Frames travel through a FIFO sized in seconds. When it is full the frames that do not fit are
    counted as an overrun and written as silence in their place: a take always has its full length,
    and what it lost is kept for the take's job to report (getLostAudio).
    A new rate or channel count brings a new FIFO and pre-rolls for the takes that begin after it,
    while the writer finishes an earlier take from the FIFO that take's frames are in and its own
    pre-roll: nobody waits for the disk to change the settings.

    Every take has a generation number, counted from 1, and its own file (getTakeFile), so a take
    that begins never touches the audio of an earlier one. The files of a recorder's earlier takes
    are removed once the recorder has moved on and no holder needs them; the newest take's file
    stays until the next take replaces it as the newest. Takes are written one at a time, in order:
    a take that begins while the previous one is still closing waits for it in the FIFO and still
    starts at its exact sample.

    A take's length is planned when it begins and may be planned anew while it runs
    (setTakeLength): a take that ends on a host's bar line follows the host's tempo. Since its
    closing fade depends on where it ends, its last frames (a crossfade's worth) stay with the
    audio thread until it has ended; the writer then fades them into the pre-roll towards the
    take's actual end.

    A take that is stopped before its end is completed with silence, at most ten minutes of it: a
    longer rest closes the take at the end of the bar in progress (or after ten minutes of silence
    when the bar is longer), and the log says so. A take cut short (Ending::cut) is closed as it
    stands: nobody keeps it.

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
        double barLengthInSamples = 0.0;  ///< one bar, for closing a long rest early; 0: the whole take
        int crossfadeSamples = 0;         ///< length of the closing fade into the pre-roll; 0 for none
        int bitsPerSample = 24;           ///< WAV bit depth: 8, 16, 24 or 32 (float)
        int bars = 0;                     ///< the take's bar count, kept for naming
        double bpm = 0.0;                 ///< the take's tempo, kept for naming
    };

    /** How a take ended. */
    enum class Outcome
    {
        complete, ///< closed; its file holds it
        failed,   ///< its file or WAV writer could not be opened, or writing failed: no file
        pending   ///< not closed yet (the wait timed out)
    };

    /** What a stop does with the rest of the take. */
    enum class Ending
    {
        complete, ///< completed with silence (at most ten minutes of it)
        cut       ///< closed as it stands: the take will not be kept
    };

    /** Whether the audio thread may wait for the writer (a host rendering offline). */
    enum class Waiting { never, allowed };

    /** The longest rest of a take that is completed with silence: ten minutes at this rate. */
    static juce::int64 longestPadding (double sampleRate) noexcept;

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

    /** A recorder whose writer thread "Audio Recorder Thread", a plain (not real-time) one, starts
        with the first prepare. [message] */
    AudioRecorder();

    /** Closes a take in progress (completed when a holder waits for it, else cut), waits for
        its file to close and stops the writer thread. [message] */
    ~AudioRecorder();

    /** Starts the writer the first time; allocates the FIFO and the buffers: takes of up to maxChannels channels at sampleRate, fed
        in blocks of any size (longer blocks are taken in pieces of maxBlockSize). A take in progress
        is stopped first and completed by the writer in the background, from the FIFO it was fed
        through, which is kept until the writer has closed it; this never waits for the writer.
        Returns at once when nothing changed, so the audio thread may call it again with the same
        values. [message] */
    void prepare (double sampleRate, int maxChannels, int maxBlockSize, double fifoSeconds = 4.0);

    /** Names the take files: take g of the following takes is written to "<name>-<g>.<ext>"
        beside baseFile. [message] */
    void setFile (const juce::File& baseFile);

    /** The file of take `generation`. [message, job, writer; not the audio thread, it takes a small lock] */
    juce::File getTakeFile (Generation generation) const;

    /** The file of the newest take (the base file before the first). [as getTakeFile] */
    juce::File getFile() const { return getTakeFile (getGeneration()); }

    /** Who keeps take files. */
    enum class Holder
    {
        /** The take's StopRecorder: holds are taken and let go of in generation order, and a
            release lets go of every earlier take too. */
        takeJob,
        /** A copy of a finished take into the player: every hold is let go of once, in any order,
            and the same take may be held by several copies at once. */
        handOver,
        /** A Save button's save of the take it was pressed for: as handOver, but held from any
            thread, at most maxSaveHolds at once. */
        save
    };

    /** The Save button saves one recorder keeps takes for at once. */
    static constexpr size_t maxSaveHolds = 8;

    /** Keeps the file of take `generation` until that holder releases it (it may keep others
        too): a job that will read it is on its way. False only for a save's hold while
        maxSaveHolds saves already hold takes. Take jobs and hand-overs hold from the audio
        thread, hand-overs of a recorder its takes in generation order. [audio; any for save] */
    bool hold (Generation generation, Holder holder = Holder::takeJob) noexcept;

    /** Lets go of a hold whose holder will never come (its job could not be asked for), right
        after it was taken and on the thread that took it; no file is removed here, the writer
        removes it with a later take's. Never waits. [the holding thread] */
    void dropHold (Generation generation, Holder holder = Holder::takeJob) noexcept;

    /** The holder of take `generation` is done with its file; files nobody needs any more are
        removed. [job] */
    void release (Generation generation, Holder holder = Holder::takeJob);

    /** The bar count and tempo a take began with, which name it. */
    struct TakeNaming
    {
        int bars = 0;
        double bpm = 0.0;
    };

    /** The bar count and tempo of take `generation`, known once its writer has opened it and for
        as long as its file is kept; nothing otherwise. [message, job] */
    std::optional<TakeNaming> getTakeNaming (Generation generation) const;

    /** Sets the observer of the takes, or none; not owned. Once it returns, no call to the previous
        observer is in progress or will follow, so that one may be deleted. [message] */
    void setObserver (Observer* newObserver);

    /** The RMS level that a take's signal must rise above (default 0.01). [any] */
    void setSilenceThreshold (double level) noexcept { threshold.store (level); }

    /** Begins a take. A take of this recorder still in progress is stopped first (completed with
        silence). The pre-roll is the crossfade length of ring samples that end just before
        ringPosition (wrapping at the ring's end); the take's last samples fade into it.
        Returns the take's generation, or 0 when no take could begin: not prepared, no channels,
        no length, or the writer is still busy with the take before the previous one (with
        Waiting::allowed it is waited for, up to a minute). [audio] */
    Generation startTake (const TakeSettings& settings, const juce::AudioBuffer<float>& ring, int ringPosition,
                          Waiting waiting = Waiting::never) noexcept;

    /** Plans the running take `generation` anew to be `length` samples long, at least what it was
        given so far; the take ends when it has them. Nothing for any other take. [audio] */
    void setTakeLength (Generation generation, juce::int64 length) noexcept;

    /** Whether write() may wait for room in the FIFO instead of counting an overrun. [audio] */
    void setWaiting (Waiting newWaiting) noexcept { waiting = newWaiting; }

    /** Appends input [start, start + numSamples) to the running take, with the loop added after the
        closing fade when loop is given (a one-channel loop enters both channels of a two-channel
        take at -3 dB). A buffer flagged as clear counts as silence. Returns how many of the samples
        belong to the take: 0 when no take accepts frames or the take is full. [audio] */
    int write (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>* loop, int start, int numSamples) noexcept;

    /** Silence detection while the take waits for signal: see SignalDetector. Counts the samples
        that pass before the signal is found. [audio] */
    void scanForSignal (const float* const* channels, int numChannels, int start, int numSamples) noexcept;

    /** Ends take `generation` if it is still open or recording: the writer completes it with
        silence to its length (Ending::complete) or closes it as it stands (Ending::cut). A stop
        for any other take does nothing. Never waits for the disk and takes no lock. Returns true
        when this call ended the take. [any] */
    bool stop (Generation generation, Ending ending = Ending::complete) noexcept;

    /** Waits until take `generation` is closed, up to timeoutMs. Does not stop it. Never call it on
        the audio thread. The outcome of an earlier take is known while its file is held. [message, job] */
    Outcome waitUntilClosed (Generation generation, int timeoutMs);

    /** Audio of a take that found the FIFO full: silence stands in its place in the take's file. */
    struct LostAudio
    {
        juce::int64 frames = 0;
        double seconds = 0.0;
    };

    /** What take `generation` lost to a full FIFO; nothing for a take that lost nothing or failed.
        Known once the take is closed, for as long as its file is kept. [message, job] */
    LostAudio getLostAudio (Generation generation) const;

    /** Why take `generation` could not be written, with the OS's words where it has some. The
        recorder keeps the reasons of its last few failed takes: ok for a take that did not fail
        or whose reason was forgotten. [message, job] */
    juce::Result getWriteResult (Generation generation) const;

    /** True when take `generation` is closed and its file holds it. [message, job] */
    bool holdsTake (Generation generation) const;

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

    /** Frames queued for the writer in the FIFO of the newest take and not yet taken by it: how far
        it lags. [any; not while prepare runs] */
    int getQueuedFrames() const noexcept { return memory != nullptr ? memory->fifo.getNumReady() : 0; }

    /** Writes that found the FIFO full, since construction. [any; not while prepare runs] */
    juce::int64 getOverrunCount() const noexcept
    {
        return retiredOverruns.load() + (memory != nullptr ? memory->fifo.getOverrunCount() : 0);
    }

private:
    /** One take's data shared by the audio thread and the writer. Two of them alternate, so a take
        can begin while the previous one is still being closed. */
    struct Take
    {
        // The planned length: written by the audio thread as it begins and plans the take, read by
        // the writer as it opens and completes it.
        std::atomic<juce::int64> length { 0 };
        // Written by the audio thread before `generation` is published; read by the writer after.
        int crossfade = 0;
        int numChannels = 0;
        int bitsPerSample = 24;
        double sampleRate = 0.0;
        FrameFifo* fifo = nullptr; // the FIFO this take's frames travel through
        juce::AudioBuffer<float>* preRoll = nullptr; // what the take's end fades into
        // The take's newest frames, at most a crossfade's worth, in rings of `crossfade` frames:
        // its input and what the loop adds to it. Written by the audio thread until the take
        // ends, read by the writer after (the end mark orders the two).
        juce::AudioBuffer<float>* heldInput = nullptr;
        juce::AudioBuffer<float>* heldLoop = nullptr;
        int heldStart = 0;
        int heldCount = 0;

        std::atomic<Generation> generation { 0 };          // audio thread publishes, writer reads
        std::atomic<juce::int64> framesQueued { 0 };       // audio thread writes, writer reads
        // The newest generation ended in this slot. Only ever raised, so a late stop of an earlier
        // take that used the slot cannot end the take that uses it now. Any thread raises it.
        std::atomic<Generation> endedGeneration { 0 };
        // Raised by a stop that cuts the take; read by the writer when it closes the take.
        std::atomic<bool> cut { false };
        // Frames of the take that found the FIFO full: written by the audio thread as it feeds the
        // take, read by the writer once the take has ended (the end mark orders the two).
        std::atomic<juce::int64> framesLost { 0 };
        double barLength = 0.0; // as `length`
        TakeNaming naming;      // as `length`
    };

    static juce::uint64 pack (Generation generation, State state) noexcept;
    static void markEnded (Take& take, Generation generation) noexcept;
    static Generation generationOf (juce::uint64 word) noexcept;
    static State stateOf (juce::uint64 word) noexcept;

    /** Takes alternate between two slots. */
    static size_t slotOf (Generation generation) noexcept { return static_cast<size_t> (generation & 1); }
    Take& takeFor (Generation generation) noexcept { return takes[slotOf (generation)]; }
    const Take& takeFor (Generation generation) const noexcept { return takes[slotOf (generation)]; }

    void copyPreRoll (Take& take, const juce::AudioBuffer<float>& ring, int ringPosition) noexcept;
    void queueFrames (Take& take, const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>* loop,
                      int start, int numFrames) noexcept;
    /** Enters numFrames frames into the take's FIFO, which render (dest, offset, count) writes. [audio] */
    template <typename Render>
    void pushToFifo (Take& take, int numFrames, Render&& render) noexcept;
    /** Moves the take's oldest numFrames held frames on into its FIFO. [audio] */
    void queueHeld (Take& take, int numFrames) noexcept;
    /** Keeps input [start, start + numFrames) and the loop added to it as the take's newest frames. [audio] */
    static void holdBack (Take& take, const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>* loop,
                          int start, int numFrames) noexcept;
    /** Calls fn (ringIndex, offset, count) for the one or two runs of a take's held-frame ring
        that hold its frames [from, from + numFrames), counted from the oldest held one. */
    template <typename Fn>
    static void forEachHeldRun (const Take& take, int from, int numFrames, Fn&& fn) noexcept;
    /** input [start, start + numFrames) and the loop added to it, unfaded, into dest. */
    static void renderLiveFrames (int numChannels, juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& input,
                                  const juce::AudioBuffer<float>* loop, int start, int numFrames) noexcept;
    /** Copies input [inputStart, inputStart + numFrames) into numChannels channels of dest;
        silence without an input, for its missing channels and for one flagged as clear. */
    static void copyInput (int numChannels, juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>* input,
                           int inputStart, int numFrames) noexcept;
    /** Renders numFrames frames of the take from `position` into dest: the input (silence without
        one), its last samples before `end` faded into the take's pre-roll. */
    static void renderTakeFrames (const Take& take, juce::int64 end, juce::AudioBuffer<float>& dest,
                                  const juce::AudioBuffer<float>* input, int inputStart, juce::int64 position,
                                  int numFrames) noexcept;
    static void addLoop (juce::AudioBuffer<float>& dest, int numChannels, const juce::AudioBuffer<float>& loop,
                         int loopStart, int numFrames) noexcept;
    bool waitForRoom (int numFrames) noexcept;
    bool waitForWriterBefore (Generation generation) noexcept;
    void removeUnheldFiles();
    /** A new FIFO and pre-rolls for the takes that begin from now on; the ones before stay for the
        writer until the takes that use them are closed. [message] */
    void replaceMemory (int numChannels, int capacity, int preRollLength);
    /** Frees the replaced memory whose takes the writer has closed. [message] */
    void freeRetiredMemory();

    // Writer thread.
    /** The writer thread's loop: serves the takes until the thread is stopped. [writer] */
    void runWriter();
    bool serviceWriter();
    void openTakeOnWriter (Take& take, Generation generation);
    void writeOnWriter (int numFrames);
    /** Writes the frames the audio thread held back, faded towards the take's end. */
    void writeHeldOnWriter (juce::int64 end);
    void padOnWriter (juce::int64 end);
    juce::int64 paddedEnd() const;
    void failOnWriter (const juce::String& why);
    void noteLostAudioOnWriter();
    void closeTakeOnWriter();
    void abandonTakeOnWriter();

    WorkerThread writer { "Audio Recorder Thread", [this] { runWriter(); } };

    mutable std::mutex fileLock; // guards `file` between the message thread, the jobs and the writer
    juce::File file;

    std::mutex observerLock; // held by the writer while it calls the observer
    Observer* observer = nullptr;
    std::atomic<double> threshold { 0.01 };

    // Set by prepare while no take is in progress.
    double sampleRate = 0.0;
    int maxChannels = 0;
    int maxBlockSize = 0;
    int fifoCapacity = 0;

    /** What the takes of one rate and channel count use: the FIFO their frames travel through and
        each slot's pre-roll, committed together in one storage (never paged in by the audio
        thread; one allocation fills the system's large pages best). */
    struct TakeMemory
    {
        static constexpr size_t numSlots = 2;
        /** A pre-roll, the held input and the held loop. */
        static constexpr size_t buffersPerSlot = 3;

        TakeMemory (int numChannels, int fifoCapacity, int preRollLength);

        CommittedSamples storage; // the FIFO's frames, then each slot's pre-roll and held frames
        FrameFifo fifo;
        // Referring to storage, each a crossfade's longest.
        std::array<juce::AudioBuffer<float>, numSlots> preRolls;
        std::array<juce::AudioBuffer<float>, numSlots> heldInputs;
        std::array<juce::AudioBuffer<float>, numSlots> heldLoops;
    };

    /** The memory of the takes that begin from now on: replaced by prepare while no block runs. */
    std::unique_ptr<TakeMemory> memory;

    /** Memory that prepare replaced, kept while the writer may still read it: until take lastTake
        (the newest that used it) is closed. [message] */
    struct RetiredMemory
    {
        std::unique_ptr<TakeMemory> memory;
        Generation lastTake = 0;
    };
    std::vector<RetiredMemory> retiredMemory;
    /** The overruns of the replaced FIFOs: written by prepare, read by any. */
    std::atomic<juce::int64> retiredOverruns { 0 };
    std::array<Take, 2> takes;

    // The state word: the newest take's generation and state. Changed by compare-and-swap by the
    // audio thread, the writer and stopping threads.
    std::atomic<juce::uint64> stateWord { 0 };
    // Raised by the audio thread while it queues frames, so that a stop from another thread can
    // wait out a write that saw the take still recording.
    std::atomic<bool> queueing { false };

    // Written by the audio thread (hold), read by whoever removes files: the newest take a take
    // job waits for. Written by the jobs (release), read likewise: the newest take one is done with.
    std::atomic<Generation> heldUpTo { 0 };
    std::atomic<Generation> releasedUpTo { 0 };
    // Hand-overs not yet done: raised by the audio thread (hold), lowered by the jobs (release),
    // read by whoever removes files. While any is pending, every take from the oldest one held
    // onwards is kept; that oldest take is written by the audio thread only while none is pending.
    std::atomic<int> handOversPending { 0 };
    std::atomic<Generation> handOverOldest { 0 };
    /** The take job hold's value before the newest hold raised it, for dropHold. [audio] */
    Generation heldBefore = 0;
    // The takes Save buttons hold (0: a free place): any thread takes a place by compare-and-swap
    // and frees it; whoever removes files reads them.
    std::array<std::atomic<Generation>, maxSaveHolds> saveHolds {};
    /** Whether some holder still needs take `generation`'s file. */
    bool isHeld (Generation generation) const noexcept;
    // The writer and the jobs remove files under this lock; the oldest take whose file may remain.
    std::mutex removalLock;
    Generation oldestFile = 1;

    // Signalled by the writer whenever it takes frames out of the FIFO or closes a take.
    juce::WaitableEvent writerProgress;

    // Audio thread only.
    Waiting waiting = Waiting::never;
    Generation audioGeneration = 0;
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
    std::unique_ptr<CheckedWavWriter> fileWriter;
    bool writeFailed = false;
    juce::AudioBuffer<float> writerBuffer;

    // Why takes failed, what closed takes lost to a full FIFO and what names each take, written by
    // the writer and read by the jobs. A loss and a naming are forgotten when the take's file is
    // removed.
    struct FailureNote
    {
        Generation generation = 0;
        juce::String why;
    };
    mutable std::mutex failureLock;
    std::array<FailureNote, 8> failureNotes;
    std::map<Generation, LostAudio> lostAudio;
    std::map<Generation, TakeNaming> takeNamings;

    // Written by the writer when a take is closed; waited for by waitUntilClosed.
    std::atomic<Generation> closedGeneration { 0 };
    std::mutex closedMutex;
    std::condition_variable closedCondition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRecorder)
};

} // namespace tessaroon
