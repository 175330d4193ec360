#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace tessaroon
{

/**
    One kind of the engine's file work on a thread of its own: a one-thread pool whose jobs run
    one at a time in the order they were queued. The engine keeps take saves and player work
    (loads, conversions, the loop's files) in lanes of their own, so a take is closed and saved
    however long a load runs, and jobs of one kind still never overtake each other.

    Closing a lane (the processor's teardown) happens in two steps: close refuses new jobs and
    stops the jobs that only serve the running plug-in (queued ones are dropped, a running one is
    asked to stop and returns at its next look at shouldExit()); finish then lets every job that
    keeps the user's audio run to its end, however long that takes, and ends the thread.

    Threads: queue from the message thread, the mailbox's courier and jobs (never the audio
    thread: it allocates and locks); close and finish on the owner's thread, at teardown; the jobs
    on the lane's thread.
*/
class JobLane : public juce::ThreadPool
{
public:
    /** What closing the lane does with a job that is queued or running. */
    enum class AtClose
    {
        finish, ///< it runs to its end: it keeps something of the user's (a take, a saved loop)
        stop    ///< a queued one is dropped, a running one asked to stop: the plug-in is going
    };

    /** A job that says for itself what closing its lane does with it. */
    class Job : public juce::ThreadPoolJob
    {
    public:
        Job (const juce::String& name, AtClose whenClosed) : juce::ThreadPoolJob (name), atClose (whenClosed) {}

        const AtClose atClose;
    };

    /** A lane named `name` (for its log lines); jobs that are not a Job are treated as othersAtClose. */
    JobLane (const juce::String& name, AtClose othersAtClose);

    /** Closes and finishes the lane if the owner has not. */
    ~JobLane();

    /** Queues job (deleted when done if deleteWhenFinished); refused once the lane is closed,
        and then deleted likewise. [message, courier, job] */
    bool queue (juce::ThreadPoolJob* job, bool deleteWhenFinished = true);

    /** Refuses new jobs, drops the queued jobs that stop at close and asks a running one to stop.
        Returns at once. [owner, teardown] */
    void close();

    /** Closes the lane if needed, waits until every job left has run to its end, then ends the
        thread. Logs every ten seconds what it still waits for. [owner, teardown] */
    void finish();

    /** True when nothing is queued or running. [any] */
    bool isIdle() const noexcept { return getNumJobs() == 0; }

    /** A point in the lane's queue, passed once every job queued before it has run to its end
        (or was dropped at close). Copies share the one point. */
    class Mark
    {
    public:
        /** Waits up to timeoutMs for the mark to be passed; true when it was. [any thread but the
            lane's own] */
        bool wait (int timeoutMs) const { return reached->wait (timeoutMs); }

    private:
        friend class JobLane;
        explicit Mark (std::shared_ptr<juce::WaitableEvent> event) : reached (std::move (event)) {}

        std::shared_ptr<juce::WaitableEvent> reached;
    };

    /** Queues a mark behind the jobs queued so far; a closed lane refuses it, and it counts as
        passed. [message, courier, job] */
    Mark queueMark();

    /** True when the pool job or thread running the caller is asked to stop: long work checks
        it between its steps. [job] */
    static bool stopRequested() noexcept;

private:
    class IdleMark;

    bool stopsAtClose (juce::ThreadPoolJob& job) const noexcept;
    /** Returns once no job is queued or running, woken by the lane's thread; logs every ten
        seconds what it still waits for. [owner, teardown] */
    void waitUntilIdle();

    const juce::String name;
    const AtClose othersAtClose;
    /** Held by queue and close, so that no job is added once close has dropped the queue. */
    juce::CriticalSection queueLock;
    bool open = true;
    /** Set once finish has ended the thread. [owner] */
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JobLane)
};

} // namespace tessaroon
