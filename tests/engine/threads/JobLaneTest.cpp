// A lane runs its jobs one at a time in order, and finishing it waits for every job that keeps
// something of the user's, also one that runs again or that a job adds while finish waits.

#include <engine/threads/JobLane.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace tessaroon
{

TEST (JobLanes, finishRunsTheJobsThatRunAgainOrThatAJobAddsWhileItWaits)
{
    std::atomic<int> rounds { 0 };
    std::atomic<bool> addedRan { false };
    JobLane lane ("test", JobLane::AtClose::finish);

    const std::function<juce::ThreadPoolJob::JobStatus()> runsThrice = [&] {
        return ++rounds < 3 ? juce::ThreadPoolJob::jobNeedsRunningAgain : juce::ThreadPoolJob::jobHasFinished;
    };
    lane.addJob (runsThrice);
    // Queued directly, as the click's loads are, most likely while finish already waits.
    lane.addJob ([&] {
        juce::Thread::sleep (20);
        lane.addJob ([&] { addedRan = true; });
    });

    lane.finish();
    EXPECT_EQ (rounds.load(), 3);
    EXPECT_TRUE (addedRan.load());
    EXPECT_TRUE (lane.isIdle());
}

} // namespace tessaroon

namespace tessaroon
{

TEST (JobLanes, aMarkIsPassedOnceTheJobsBeforeItHaveRunAndNotTheOnesAfter)
{
    // Outlive the lane, whose jobs wait on them.
    juce::WaitableEvent before, after;
    std::atomic<bool> beforeRan { false };
    JobLane lane ("test", JobLane::AtClose::finish);

    lane.addJob ([&] { before.wait (30000); beforeRan = true; });
    const auto mark = lane.queueMark();
    lane.addJob ([&] { after.wait (30000); });

    EXPECT_FALSE (mark.wait (50)) << "a job before the mark still runs";
    before.signal();
    ASSERT_TRUE (mark.wait (10000));
    EXPECT_TRUE (beforeRan.load());
    EXPECT_TRUE (mark.wait (0)) << "a mark stays passed";
    EXPECT_FALSE (lane.isIdle()) << "the job after the mark still waits";

    after.signal();
    lane.finish();
    EXPECT_TRUE (lane.queueMark().wait (0)) << "a closed lane has nothing left to pass";
}

} // namespace tessaroon
