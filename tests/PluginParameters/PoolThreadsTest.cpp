/*
 * Checks endPoolThreads, which takes a juce::ThreadPool and a timeout in milliseconds and returns
 * whether the pool's threads all ended in time. The first test queues a 700 ms job and four quick
 * ones, expects all five to have run once the call returns true, then queues one more job that
 * must never run before the pool is destroyed. The second keeps the only thread waiting on an
 * event, so a 20 ms deadline is missed and false must be returned.
 */
#include <PoolThreads.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace PluginParameters
{

namespace
{
    // A minute: far more than any healthy run needs, so only a real hang makes a wait that should
    // succeed fail.
    constexpr int generousMs = 60000;

    /** A pool job that runs a function once. */
    class CallJob final : public juce::ThreadPoolJob
    {
    public:
        explicit CallJob (std::function<void()> f) : juce::ThreadPoolJob ("call"), call (std::move (f)) {}

        JobStatus runJob() override
        {
            call();
            return jobHasFinished;
        }

    private:
        std::function<void()> call;
    };
}

TEST (PoolThreads, everyThreadEndsAfterTheQueuedJobsAndTakesNoMore)
{
    // One worker drains the queue alone; three share it. Both must finish every queued job before
    // ending.
    for (const int numThreads : { 1, 3 })
    {
        SCOPED_TRACE (numThreads);
        std::atomic<int> queuedRan { 0 };
        std::atomic<bool> lateRan { false };

        {
            juce::ThreadPool pool (numThreads, 0, juce::Thread::Priority::low);

            // Longer than the half second the pool's destructor would give a busy thread.
            pool.addJob (new CallJob ([&] { juce::Thread::sleep (700); ++queuedRan; }), true);

            for (int i = 0; i < 4; ++i)
                pool.addJob (new CallJob ([&] { ++queuedRan; }), true);

            // An ASSERT here leaves the whole test, not just this iteration.
            ASSERT_TRUE (endPoolThreads (pool, generousMs));
            EXPECT_EQ (queuedRan.load(), 5);

            // Queued after the threads ended; the pool is destroyed at the closing brace below,
            // and lateRan must still be false.
            pool.addJob (new CallJob ([&] { lateRan = true; }), true);
        }

        EXPECT_FALSE (lateRan.load()) << "no thread is left to run a job queued afterwards";
    }
}

TEST (PoolThreads, aThreadStillBusyAtTheDeadlineIsReported)
{
    juce::WaitableEvent release;
    juce::ThreadPool pool (1, 0, juce::Thread::Priority::low);
    pool.addJob (new CallJob ([&] { release.wait (generousMs); }), true);

    // The single thread is blocked in release.wait, so it cannot finish within 20 ms.
    EXPECT_FALSE (endPoolThreads (pool, 20));
    // Wakes the job so the thread can end and the pool's destructor has nothing left to wait for.
    release.signal();
}

} // namespace PluginParameters
