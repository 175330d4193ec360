#include "PoolThreads.h"

#include <memory>
#include <thread>
#include <vector>

namespace PluginParameters
{

namespace
{
    /** What an EndThreadJob tells its waiter: which thread ran it, and that it has. Shared because
        the pool deletes the job and a caller that gave up may be gone. */
    struct ThreadEnd
    {
        /** Written by the pool thread before `ran` is signalled, read by the waiter after. */
        std::atomic<juce::Thread*> thread { nullptr };
        juce::WaitableEvent ran;
    };

    /** The pool thread that runs it ends once it returns. A thread that has run one can take no
        other, so one per thread reaches every thread. */
    class EndThreadJob final : public juce::ThreadPoolJob
    {
    public:
        explicit EndThreadJob (std::shared_ptr<ThreadEnd> threadEnd)
            : juce::ThreadPoolJob ("End pool thread"), end (std::move (threadEnd))
        {
        }

        JobStatus runJob() override
        {
            auto* thread = juce::Thread::getCurrentThread();
            thread->signalThreadShouldExit();
            end->thread.store (thread);
            end->ran.signal();
            return jobHasFinished;
        }

    private:
        std::shared_ptr<ThreadEnd> end;
    };

    int msUntil (juce::uint32 deadline)
    {
        const auto now = juce::Time::getMillisecondCounter();
        return now < deadline ? static_cast<int> (deadline - now) : 0;
    }
}

bool endPoolThreads (juce::ThreadPool& pool, int timeoutMs)
{
    std::vector<std::shared_ptr<ThreadEnd>> ends;

    for (int i = 0; i < pool.getNumThreads(); ++i)
    {
        ends.push_back (std::make_shared<ThreadEnd>());
        pool.addJob (new EndThreadJob (ends.back()), true);
    }

    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    for (const auto& end : ends)
    {
        // Woken as the job runs: no fixed wait, however soon the queued jobs are done.
        if (! end->ran.wait (msUntil (deadline)))
            return false;

        // The thread only leaves its loop now, which takes it a few microseconds.
        if (! waitForThreadEnd (*end->thread.load(), deadline))
            return false;
    }

    return true;
}

bool waitForThreadEnd (const juce::Thread& thread, juce::uint32 deadline)
{
    while (thread.isThreadRunning())
    {
        if (msUntil (deadline) == 0)
            return false;

        std::this_thread::yield();
    }

    return true;
}

} // namespace PluginParameters
