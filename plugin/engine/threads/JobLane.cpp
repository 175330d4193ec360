#include "engine/threads/JobLane.h"

#include <PoolThreads.h>

namespace tessaroon
{

namespace
{
    /** How often finish says in the log what it still waits for. */
    constexpr int reportEveryMs = 10000;
    /** How long finish gives the thread to end once its last job has run. */
    constexpr int threadEndMs = 10000;
}

/** Queued behind every job of the lane, it signals `reached` when the pool deletes it: once it
    has run after them on the lane's one thread (or was dropped), and no longer counts as a job.
    It serves finish and the marks the lane hands out. */
class JobLane::IdleMark final : public juce::ThreadPoolJob
{
public:
    static constexpr const char* jobName = "Idle mark";

    explicit IdleMark (std::shared_ptr<juce::WaitableEvent> event) : juce::ThreadPoolJob (jobName), reached (std::move (event)) {}
    ~IdleMark() override { reached->signal(); }

    JobStatus runJob() override { return jobHasFinished; }

private:
    std::shared_ptr<juce::WaitableEvent> reached;
};

JobLane::JobLane (const juce::String& laneName, AtClose others)
    : juce::ThreadPool (1, 0, juce::Thread::Priority::low), name (laneName), othersAtClose (others)
{
}

JobLane::~JobLane()
{
    finish();
}

bool JobLane::queue (juce::ThreadPoolJob* job, bool deleteWhenFinished)
{
    const juce::ScopedLock sl (queueLock);

    if (! open)
    {
        if (deleteWhenFinished)
            delete job;

        return false;
    }

    addJob (job, deleteWhenFinished);
    return true;
}

JobLane::Mark JobLane::queueMark()
{
    // Signalled for good: every wait on the mark, however late, sees it passed.
    const auto reached = std::make_shared<juce::WaitableEvent> (true);
    queue (new IdleMark (reached));
    return Mark (reached);
}

bool JobLane::stopsAtClose (juce::ThreadPoolJob& job) const noexcept
{
    const auto* own = dynamic_cast<const Job*> (&job);
    return (own != nullptr ? own->atClose : othersAtClose) == AtClose::stop;
}

void JobLane::close()
{
    struct StoppedAtClose final : JobSelector
    {
        explicit StoppedAtClose (const JobLane& l) : lane (l) {}
        bool isJobSuitable (juce::ThreadPoolJob* job) override { return lane.stopsAtClose (*job); }
        const JobLane& lane;
    } stopped (*this);

    const juce::ScopedLock sl (queueLock);
    open = false;
    // No wait here: the lanes are closed together, and each one's jobs end on their own.
    removeAllJobs (true, 0, &stopped);
}

void JobLane::finish()
{
    if (finished)
        return;

    close();
    waitUntilIdle();

    if (! PluginParameters::endPoolThreads (*this, threadEndMs))
        juce::Logger::writeToLog ("Tessaroon: the " + name + " thread did not end in time");

    finished = true;
}

void JobLane::waitUntilIdle()
{
    // A job may still add jobs, or ask to run again, behind the mark: then another mark follows.
    while (! isIdle())
    {
        const auto reached = std::make_shared<juce::WaitableEvent>();
        addJob (new IdleMark (reached), true);

        while (! reached->wait (reportEveryMs))
        {
            auto names = getNamesOfAllJobs (false);
            names.removeString (IdleMark::jobName);
            juce::Logger::writeToLog ("Tessaroon: waiting for the " + name + " jobs to end: " + names.joinIntoString (", "));
        }
    }
}

bool JobLane::stopRequested() noexcept
{
    const auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    return (job != nullptr && job->shouldExit()) || juce::Thread::currentThreadShouldExit();
}

} // namespace tessaroon
