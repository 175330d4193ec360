#include "engine/processor/JobLane.h"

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

    for (auto report = juce::Time::getMillisecondCounter() + reportEveryMs; ! isIdle(); juce::Thread::sleep (5))
    {
        if (juce::Time::getMillisecondCounter() < report)
            continue;

        juce::Logger::writeToLog ("Tessaroon: waiting for the " + name + " jobs to end: "
                                  + getNamesOfAllJobs (false).joinIntoString (", "));
        report += reportEveryMs;
    }

    if (! PluginParameters::endPoolThreads (*this, threadEndMs))
        juce::Logger::writeToLog ("Tessaroon: the " + name + " thread did not end in time");

    finished = true;
}

bool JobLane::stopRequested() noexcept
{
    const auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    return (job != nullptr && job->shouldExit()) || juce::Thread::currentThreadShouldExit();
}

} // namespace tessaroon
