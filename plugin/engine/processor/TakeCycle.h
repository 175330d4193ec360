#pragma once

#include "engine/recording/AudioRecorder.h"
#include "engine/processor/StopRecorder.h"
#include "engine/processor/TakeCycleHost.h"
#include "engine/processor/TakeJobHost.h"
#include "engine/recording/InputRing.h"

#include <array>
#include <atomic>

namespace tessaroon
{

/** The settings a take boundary works with, as the engine holds them once it has taken over the
    tempo and time signature for the next take. */
struct TakeOptions
{
    int bars = 1;                       ///< the next take's bar count
    int timeSigNum = 4;
    int timeSigDen = 4;
    double bpm = 120.0;
    double crossfadeSeconds = 0.0;      ///< the closing fade; 0 for none
    int bitsPerSample = 24;
    double minTakeSeconds = 0.1;        ///< less signal than this is too short to save automatically
    bool overwrite = false;
    bool autoSaveOnEnd = false;
    bool ignore1AutoSave = false;       ///< the first take of a run is not saved automatically
    bool firstAutoSaveSkipped = false;  ///< ... and that take has passed in this run
    bool saveEndingTake = false;        ///< the one-shot save toggle
    bool loadEndingTake = false;        ///< the ending take goes into the player
    bool loadPreviousTake = false;      ///< the take before it goes into the player
};

/** What a take boundary did. */
struct BoundaryOutcome
{
    int recorder = 0;                   ///< the recorder of the take that begins
    bool endingTakeKept = false;        ///< the ending take went to its job: the one-shot save is used up
    bool firstAutoSaveSkipped = false;  ///< TakeOptions::firstAutoSaveSkipped as it now stands
};

/**
    The chain of takes: two recorders take turns, so that the input is recorded without a gap into
    takes of a whole number of bars. At a take boundary the ending take goes to a StopRecorder job
    on the processor's take lane, which closes it and saves it when it is to be kept, while the other
    recorder begins the next take at the boundary's exact sample, its end fading into the input that
    preceded it. A take that never rose above the silence threshold is dropped and its recorder
    records the next take.

    Each take has a file of its own, which its recorder keeps until the take's job is done with
    it, so a job that runs late still finds its take, whatever the recorder records meanwhile.

    Takes are a whole number of samples long, rounded up, while boundaries fall on the nearest
    sample: a take may lack a sample at its boundary. It gets the input sample that follows,
    which also opens the next take, so that it loops without a click.

    The block processing calls in at every place where it hands audio to the running take or
    reaches a take boundary, with the settings in force as arguments; the cycle answers with what
    it did, and reaches the engine only through its TakeCycleHost. A StopRecorder is asked for
    without allocating or locking (the host's job mailbox).

    Threads: everything on the audio thread, which never touches the disk here and never waits
    unless the host renders offline (setWaiting), except:
    - construction, setTakeFiles, shutdown and the destructor: message thread;
    - prepare: message thread, and the first running block, where it changes nothing;
    - runEnded: also any thread while no block runs (a deactivation, a quit, the teardown);
    - the TakeJobHost calls: the take lane;
    - the getters: any thread.
*/
class TakeCycle : private TakeJobHost
{
public:
    /** Every take is shown to observer (the recording views' feed), which must outlive the
        cycle's use: shutdown detaches it. [message] */
    TakeCycle (TakeCycleHost& host, AudioRecorder::Observer& observer);
    ~TakeCycle();

    /** The file each recorder writes its takes to. [message] */
    void setTakeFiles (const juce::File& recorder0File, const juce::File& recorder1File);

    /** The takes' channel count (the record buffer's), the block size and the rate. The recorders
        are prepared for two channels once, so that a change of input mode at a run's first block
        allocates and waits for nothing. */
    void prepare (int numChannels, int blockSize, double sampleRate);

    /** The RMS level a take's signal must rise above. [any] */
    void setSilenceThreshold (double level) noexcept;

    /** Whether the audio thread may wait (a host rendering offline): for the writers' FIFOs to
        take frames, for a writer to finish earlier takes and for a take's job before its recorder
        records again. [audio] */
    void setWaiting (AudioRecorder::Waiting newWaiting) noexcept;

    /** A take boundary at engine sample boundarySample: the first take of a run (firstStart), a
        completed take, or a take closed by a host loop wrap. playerChangedAtBoundary: the loop
        boundary of the same block switched or cleared the player, so no take goes into it. The
        next take's pre-roll comes from ring. [audio] */
    BoundaryOutcome endTake (const TakeOptions& options, const InputRing& ring, bool firstStart,
                             bool playerChangedAtBoundary, juce::int64 boundarySample);

    /** A fresh take at engine sample sample on the other recorder; the interrupted take is closed
        and kept only in its recorder. Returns the new take's recorder. [audio] */
    int restartTake (const TakeOptions& options, const InputRing& ring, juce::int64 sample);

    /** The run ended: a stop, a deactivation, a jump. The running take (takeRunning), when it
        carried signal, is completed with silence, closed and saved when saveOnStop or its own
        save toggle (options.saveEndingTake) says so; one whose last sample was written ended
        with the run, so a take end's save decision applies to it as well. Nobody keeps any
        other take, so it is closed as it stands. [audio, or while no block runs] */
    void runEnded (const TakeOptions& options, bool takeRunning, bool saveOnStop);

    /** The running take is to end `samples` samples (not rounded) after what it has been given so
        far, on a host's beat that the tempo moved: its length follows by more than the rounding
        of a boundary to its sample. [audio] */
    void setRemainingLength (double samples) noexcept;

    /** Whether the current recorder has written its whole take. [audio] */
    bool currentTakeComplete() const noexcept;

    /** Silence detection on samples [start, start + numSamples) of the recorded input. [audio] */
    void scanForSignal (const juce::AudioBuffer<float>& input, int start, int numSamples) noexcept;

    /** Appends samples [start, start + numSamples) to the running take, with the loop mixed in
        when withLoop is set. [audio] */
    void write (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& loop, bool withLoop, int start,
                int numSamples) noexcept;

    /** Completes both recorders' takes with silence, waits for their files to close and detaches
        the views. [message, processor teardown] */
    void shutdown();

    /** What the take's jobs work with. [any] */
    TakeJobHost& jobHost() noexcept { return *this; }

    /** Recorder 0 or 1. [any] */
    AudioRecorder& getRecorder (int index) noexcept { return recorders[static_cast<size_t> (index & 1)]; }
    const AudioRecorder& getRecorder (int index) const noexcept { return recorders[static_cast<size_t> (index & 1)]; }

    /** Take boundaries so far, and the engine sample of the last one (-1: none); a restart counts. [any] */
    int getBoundaryCount() const noexcept { return boundaries.load (std::memory_order_relaxed); }
    juce::int64 getLastBoundarySample() const noexcept { return lastBoundarySample.load (std::memory_order_relaxed); }

    /** Takes that could not begin because their recorder's writer was still busy with the take
        before the previous one, since construction. [any] */
    int getTakesDropped() const noexcept { return takesDropped.load (std::memory_order_relaxed); }

    /** Ended takes whose job could not be asked for (the host's request queue was full), since
        construction: no job saves them, whatever the switches said. [any] */
    int getTakeJobsRefused() const noexcept { return takeJobsRefused.load (std::memory_order_relaxed); }

    /** Samples that the takes accepted so far. [any] */
    juce::int64 getSamplesRecorded() const noexcept { return samplesRecorded.load (std::memory_order_relaxed); }

private:
    AudioRecorder& current() noexcept { return getRecorder (currentIndex()); }
    const AudioRecorder& current() const noexcept { return getRecorder (currentIndex()); }
    int currentIndex() const noexcept { return currentRecorder; }

    bool endingTakeIsKept (bool firstStart) const noexcept;
    /** Whether the running take has reached its boundary: it holds its length, or a sample less
        where its bars are no whole number of samples and the boundary fell on the sample before. */
    bool reachedBoundary() const noexcept;
    bool isTooShort (double minTakeSeconds) const noexcept;
    /** Whether the ending take is saved; firstSkipped follows ignore1AutoSave. */
    static bool decideSave (const TakeOptions& options, bool tooShort, bool& firstSkipped) noexcept;
    void handOverToPlayer (const TakeOptions& options, bool tooShort, bool playerChangedAtBoundary);
    /** The recorder to reuse for the take after one that was dropped. */
    int recorderAfterDroppedTake() const noexcept;
    void beginTake (const TakeOptions& options, const InputRing& ring, int index, juce::int64 boundarySample) noexcept;
    /** Asks for the job that closes take `index` and saves it when `save` (`asked`: by the
        take's own Save). */
    void queueStop (int index, bool save, bool overwrite, bool asked = false) noexcept;
    bool awaitsJob (int index) const noexcept;
    void waitForJob (int index) noexcept;
    /** Ends a take that is kept: it gets the input after its boundary first when it lacks samples. */
    void endKeptTake (int index) noexcept;
    /** Ends the take still waiting for the input after its boundary, if any. */
    void closeTail() noexcept;

    // TakeJobHost. [job]
    AudioRecorder& recorderFor (int index) override { return getRecorder (index); }
    OutputClaim claimTakeFile (int bars, double bpm, bool overwrite) override;
    void takeSaved (const juce::File& file) override;
    void askedTakeSaved (const juce::File& file) override;
    void takeNotSaved (const juce::String& message) override;
    void takeNotWhole (const juce::String& message) override;
    void takeSettled (int index, AudioRecorder::Generation generation) override;

    TakeCycleHost& host;
    AudioRecorder::Observer& observer;
    std::array<AudioRecorder, 2> recorders;

    int numChannels = 0;
    double sampleRate = 0.0;
    AudioRecorder::Waiting waiting = AudioRecorder::Waiting::never;
    /** The recorder of the running take. [audio] */
    int currentRecorder = 0;

    /** A kept take that lacks the samples after its boundary, fed by the next write. [audio] */
    struct Tail
    {
        int index = 0;
        AudioRecorder::Generation generation = 0;
    };
    Tail tail;

    // Audio thread: the take each recorder holds (0: none, or it could not begin), the samples it
    // holds once its boundary has passed, and the newest take of each recorder queued to a
    // StopRecorder.
    std::array<AudioRecorder::Generation, 2> takes {};
    std::array<juce::int64, 2> boundaryLengths {};
    std::array<AudioRecorder::Generation, 2> queued {};
    // Written by the jobs, read by the audio thread: the newest take of each recorder a job is done with.
    std::array<std::atomic<AudioRecorder::Generation>, 2> settled {};
    // Signalled by the jobs whenever one is done: an offline run waits on it.
    juce::WaitableEvent jobDone;

    // Written by the audio thread, read by any.
    std::atomic<int> boundaries { 0 };
    std::atomic<juce::int64> lastBoundarySample { -1 };
    std::atomic<juce::int64> samplesRecorded { 0 };
    std::atomic<int> takesDropped { 0 };
    std::atomic<int> takeJobsRefused { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeCycle)
};

} // namespace tessaroon
