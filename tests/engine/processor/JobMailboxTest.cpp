/*
 * Tests JobMailbox, a fixed-capacity queue of JobRequests: post returns false and counts an
 * overrun when full, and deliverNow, or the courier thread between start and stop, hands queued
 * requests to a Courier in posting order. The courier also hears through afterDeliveries how many
 * posts were refused. RecordingCourier keeps what arrives behind a mutex, because the courier
 * thread delivers while the test reads.
 */
#include <engine/processor/JobMailbox.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tessaroon
{

namespace
{
    /** Records what the mailbox delivers. */
    struct RecordingCourier : JobMailbox::Courier
    {
        void deliver (const JobRequest& request) override
        {
            const std::lock_guard<std::mutex> guard (lock);
            delivered.push_back (request);
        }

        // Summed, so the total can be compared with getOverruns after any number of deliveries.
        void afterDeliveries (int count) override { refused += count; }

        std::vector<JobRequest> snapshot()
        {
            const std::lock_guard<std::mutex> guard (lock);
            return delivered;
        }

        std::mutex lock;
        std::vector<JobRequest> delivered;
        std::atomic<int> refused { 0 };
    };

    JobRequest numbered (int poster, int n)
    {
        // n becomes the request's index, and the flag marks poster 1 so the threaded test can tell
        // the two posters apart.
        return JobRequest::of (JobRequest::Kind::playStep, n, poster == 1);
    }
}

TEST (JobMailbox, deliversInPostingOrderAndCountsWhatDidNotFit)
{
    RecordingCourier courier;
    JobMailbox mailbox (courier);

    // Three more than fit, so exactly the last three posts are refused.
    const int posted = static_cast<int> (JobMailbox::capacity) + 3;

    for (int n = 0; n < posted; ++n)
        EXPECT_EQ (mailbox.post (numbered (0, n)), n < static_cast<int> (JobMailbox::capacity)) << n;

    EXPECT_EQ (mailbox.getOverruns(), 3);
    EXPECT_FALSE (mailbox.isIdle());

    mailbox.deliverNow();
    EXPECT_TRUE (mailbox.isIdle());
    EXPECT_EQ (courier.refused.load(), 3) << "the courier hears of the requests refused";
    mailbox.deliverNow();
    EXPECT_EQ (courier.refused.load(), 3) << "each once";

    const auto delivered = courier.snapshot();
    ASSERT_EQ (delivered.size(), JobMailbox::capacity);

    for (size_t n = 0; n < delivered.size(); ++n)
        EXPECT_EQ (delivered[n].index, static_cast<int> (n));

    // The ring goes round: room again once delivered.
    EXPECT_TRUE (mailbox.post (numbered (0, 0)));
}

TEST (JobMailbox, twoPostersAndTheCourierThreadLoseNothingAndKeepEachPostersOrder)
{
    RecordingCourier courier;
    JobMailbox mailbox (courier);
    mailbox.start();

    constexpr int perPoster = 20000;
    const auto postAll = [&] (int poster)
    {
        // A refused post is retried rather than dropped, so every index reaches the courier.
        for (int n = 0; n < perPoster; ++n)
            while (! mailbox.post (numbered (poster, n)))
                std::this_thread::yield(); // full: the courier catches up
    };

    std::thread first (postAll, 0), second (postAll, 1);
    first.join();
    second.join();

    // Gives the courier thread up to 20 seconds to drain the queue before it is stopped.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;

    while (! mailbox.isIdle() && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::yield();

    mailbox.stop();
    ASSERT_TRUE (mailbox.isIdle());
    // Run once more after stop, so every refusal has been reported before the totals are compared.
    mailbox.deliverNow();
    EXPECT_EQ (courier.refused.load(), mailbox.getOverruns());

    const auto delivered = courier.snapshot();
    ASSERT_EQ (delivered.size(), static_cast<size_t> (2 * perPoster));

    // The next index expected from each poster. The two posters interleave, so order is checked
    // per poster only.
    int next[2] {};

    for (const auto& request : delivered)
    {
        const int poster = request.flag ? 1 : 0;
        ASSERT_EQ (request.index, next[poster]) << poster;
        ++next[poster];
    }
}

} // namespace tessaroon
