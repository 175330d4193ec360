#pragma once

#include "engine/processor/StopRecorder.h"
#include "engine/threads/WorkerThread.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <mutex>

namespace tessaroon
{

/** One piece of file work asked for by the engine: a plain value, so that asking allocates
    nothing and takes no lock. The courier turns it into a job. */
struct JobRequest
{
    enum class Kind : juce::uint8
    {
        stopRecorder,      ///< close (and maybe save) a take: `stop`
        savePlayer,        ///< save the current loop under the next output name
        undoPlayer,        ///< load the loop one step back in the undo history
        redoPlayer,        ///< load the loop one step forward
        saveBuffer1,       ///< save take `take` of recorder `index`, shown as the current take; `flag`: held for it
        saveBuffer2,       ///< save take `take` of recorder `index`, shown as the previous take; `flag`: held for it
        clearPlayer,       ///< empty the player and its undo history
        loadTake,          ///< load recorder `index`'s take into the player, undoable
        copyTakeToPlayer,  ///< hand take `take` of recorder `index` to the player; `flag`: too short
        keepReplacedLoops, ///< move replaced loops into the undo history
        playStep,          ///< load the previous (`index` -1) or next (+1) file of the loop's folder
        refreshOutputName, ///< work out the name shown for the next save
        reportNoHostTempo, ///< log that a host start mode waits for a tempo the host does not send
        reportDroppedTakes, ///< log and show the takes dropped since the last report
        notifyParam,       ///< tell the host and the editor that parameter `index` changed
        latchNaming        ///< take the naming settings over, then refreshOutputName
    };

    Kind kind = Kind::refreshOutputName;
    int index = 0;
    bool flag = false;
    StopRecorder::Request stop;
    /** The take a hand-over means: its recorder's newest take may be a later one by the time the
        job runs. */
    AudioRecorder::Generation take = 0;

    static JobRequest of (Kind kind, int index = 0, bool flag = false) noexcept { return { kind, index, flag, {}, 0 }; }
    static JobRequest closeTake (const StopRecorder::Request& request) noexcept { return { Kind::stopRecorder, 0, false, request, 0 }; }
    static JobRequest handOver (int recorder, AudioRecorder::Generation take, bool tooShort) noexcept
    {
        return { Kind::copyTakeToPlayer, recorder, tooShort, {}, take };
    }
    static JobRequest forTake (Kind kind, int recorder, AudioRecorder::Generation take, bool held) noexcept
    {
        return { kind, recorder, held, {}, take };
    }
};

/**
    The one way from the audio thread (and from parameter reactions on any thread) to the job
    pool: requests go into a preallocated lock-free FIFO, and a courier thread takes them out in
    the order they were posted and hands each to the Courier, which builds the job and queues it.

    Threads:
    - post: any thread, the audio thread included; it never blocks, allocates or locks. Several
      threads may post at once (host automation, MIDI, the message thread, jobs).
    - the courier thread (started by start) and deliverNow take requests out, one at a time under
      a consumer lock that no poster ever takes.
    - start, stop: the owner, on the message thread.
*/
class JobMailbox
{
public:
    /** Turns a request into a job on its pool. [courier thread, or a deliverNow caller] */
    class Courier
    {
    public:
        virtual ~Courier() = default;
        virtual void deliver (const JobRequest& request) = 0;
        /** Called after each round of deliveries with the number of requests refused since the
            last call (the FIFO was full), most often 0. */
        virtual void afterDeliveries (int refused) = 0;
    };

    /** Requests that fit at once: far more than the boundaries of one block can ask for. */
    static constexpr size_t capacity = 256;

    /** Delivers to courier, which must outlive the mailbox's thread (stop before it goes). */
    explicit JobMailbox (Courier& courier);
    ~JobMailbox();

    /** Starts the courier thread. [message] */
    void start();
    /** Stops the courier thread; requests still waiting stay for deliverNow. [message] */
    void stop();

    /** Posts a request; false, counted as an overrun, when the FIFO is full. [any, real-time safe] */
    bool post (const JobRequest& request) noexcept;

    /** Delivers every request posted before the call, on the calling thread, before returning,
        then tells the courier of the requests refused meanwhile. [message, job; never the audio
        thread] */
    void deliverNow();

    /** Whether no request waits or is being delivered. [any] */
    bool isIdle() const noexcept { return undelivered.load (std::memory_order_acquire) == 0; }

    /** Requests refused because the FIFO was full. Written by posters, read by any. */
    int getOverruns() const noexcept { return overruns.load (std::memory_order_relaxed); }

private:
    struct Cell
    {
        /** Which lap of the ring the cell is ready for: posters and the consumer hand it on. */
        std::atomic<size_t> sequence { 0 };
        JobRequest request;
    };

    void run();
    bool take (JobRequest& request) noexcept;

    Courier& courier;
    std::array<Cell, capacity> cells;
    /** Next position to post to: posters claim it with a compare-and-swap. */
    std::atomic<size_t> postPosition { 0 };
    /** Next position to take from: only the consumer (under consumerLock) reads and writes it. */
    size_t takePosition = 0;
    /** Posted and not yet delivered: posters raise it, the consumer lowers it after delivery. */
    std::atomic<int> undelivered { 0 };
    /** Written by posters, read by any. */
    std::atomic<int> overruns { 0 };
    /** The overruns the courier has been told of: under consumerLock. */
    int overrunsTold = 0;
    std::mutex consumerLock;
    /** The courier; last, so that it ends before the members it reads go. */
    WorkerThread courierThread { "Job Mailbox", [this] { run(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JobMailbox)
};

} // namespace tessaroon
