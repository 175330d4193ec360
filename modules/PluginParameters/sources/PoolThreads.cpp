#include "PoolThreads.h"

#include <memory>
#include <vector>

namespace PluginParameters
{

namespace
{
    /** The pool thread that runs it ends once it returns; it says which thread that was. A
        thread that has run one can take no other, so one per thread reaches every thread. */
    class EndThreadJob final : public juce::ThreadPoolJob
    {
    public:
        /** ranBy: written by the pool thread, read by the waiting caller; shared because the
            pool deletes the job and a caller that gave up may be gone. */
        explicit EndThreadJob (std::shared_ptr<std::atomic<juce::Thread*>> ranByThread)
            : juce::ThreadPoolJob ("End pool thread"), ranBy (std::move (ranByThread))
        {
        }

        JobStatus runJob() override
        {
            auto* thread = juce::Thread::getCurrentThread();
            thread->signalThreadShouldExit();
            ranBy->store (thread);
            return jobHasFinished;
        }

    private:
        std::shared_ptr<std::atomic<juce::Thread*>> ranBy;
    };

    bool hasEnded (const std::atomic<juce::Thread*>& ranBy)
    {
        const auto* thread = ranBy.load();
        return thread != nullptr && ! thread->isThreadRunning();
    }
}

bool endPoolThreads (juce::ThreadPool& pool, int timeoutMs)
{
    std::vector<std::shared_ptr<std::atomic<juce::Thread*>>> threads;

    for (int i = 0; i < pool.getNumThreads(); ++i)
    {
        threads.push_back (std::make_shared<std::atomic<juce::Thread*>> (nullptr));
        pool.addJob (new EndThreadJob (threads.back()), true);
    }

    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    for (const auto& ranBy : threads)
        while (! hasEnded (*ranBy))
        {
            if (juce::Time::getMillisecondCounter() >= deadline)
                return false;

            juce::Thread::sleep (1);
        }

    return true;
}

} // namespace PluginParameters
