// The engine's own threads end on request: stop wakes the loop from a wait however long, and
// returns once the loop has returned, so an instance that goes never waits a fixed time for them.

#include <engine/threads/WorkerThread.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace tessaroon
{

namespace
{
    constexpr int generousMs = 60000;
    /** Longer than any test may run: a wait that nothing wakes makes the test time out. */
    constexpr int foreverMs = 3600 * 1000;

    /** Counts its rounds; each round sleeps until it is woken. */
    struct CountingLoop
    {
        std::atomic<int> rounds { 0 };
        std::atomic<bool> returned { false };
        juce::WaitableEvent roundBegan;
        WorkerThread thread { "Counting", [this] { run(); } };

        void run()
        {
            while (! thread.shouldExit())
            {
                ++rounds;
                roundBegan.signal();
                thread.wait (foreverMs);
            }

            returned = true;
        }
    };
}

TEST (WorkerThread, notifyWakesTheLoopAndStopEndsItBeforeReturning)
{
    CountingLoop loop;
    loop.thread.start();
    ASSERT_TRUE (loop.roundBegan.wait (generousMs));

    loop.thread.notify();
    ASSERT_TRUE (loop.roundBegan.wait (generousMs)) << "notify did not wake the wait";
    EXPECT_EQ (loop.rounds.load(), 2);

    loop.thread.stop();
    EXPECT_TRUE (loop.returned.load()) << "stop returned before the loop had ended";
    EXPECT_EQ (loop.rounds.load(), 2);
}

TEST (WorkerThread, stoppingAThreadThatDoesNotRunDoesNothingAndItStartsAgain)
{
    CountingLoop loop;
    loop.thread.stop();
    EXPECT_EQ (loop.rounds.load(), 0);

    for (int run = 1; run <= 2; ++run)
    {
        loop.returned = false;
        loop.thread.start();
        ASSERT_TRUE (loop.roundBegan.wait (generousMs)) << run;
        loop.thread.stop();
        loop.thread.stop();
        EXPECT_TRUE (loop.returned.load()) << run;
        EXPECT_EQ (loop.rounds.load(), run);
    }
}

TEST (WorkerThread, carriesItsNameCutToFifteenCharactersFromTheMomentStartReturns)
{
    CountingLoop loop;
    EXPECT_EQ (test::threadsNamed ("Counting"), 0);

    // Not a moment later, when its loop may or may not run yet: test support and debuggers
    // find the thread by its name at once.
    loop.thread.start();
    EXPECT_EQ (test::threadsNamed ("Counting"), 1);
    loop.thread.stop();

    WorkerThread longName ("Named Worker Thread", [&longName] { longName.wait (foreverMs); });
    longName.start();
    EXPECT_EQ (test::threadsNamed ("Named Worker Th"), 1) << "the first fifteen characters";
    longName.stop();
}

TEST (WorkerThread, theDestructorStopsARunningThread)
{
    std::atomic<WorkerThread*> self { nullptr };
    std::atomic<bool> returned { false };
    juce::WaitableEvent began;

    auto thread = std::make_unique<WorkerThread> ("Running", [&] {
        began.signal();

        while (! self.load()->shouldExit())
            self.load()->wait (foreverMs);

        returned = true;
    });

    self = thread.get();
    thread->start();
    ASSERT_TRUE (began.wait (generousMs));
    thread.reset();
    EXPECT_TRUE (returned.load());
}

} // namespace tessaroon
