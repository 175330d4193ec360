// SIGTERM and SIGHUP reach the message thread as quit requests, and the previous handlers come
// back afterwards.

#include <standalone/app/QuitSignals.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using tessaroon::standalone::QuitSignals;
using tessaroon::test::pumpUntil;

namespace
{
    std::atomic<int> previousHandlerCalls { 0 };
    extern "C" void countingHandler (int) { ++previousHandlerCalls; }
}

TEST (QuitSignals, termAndHupBecomeQuitRequestsOnTheMessageThread)
{
    struct sigaction counting {};
    counting.sa_handler = countingHandler;
    sigemptyset (&counting.sa_mask);
    struct sigaction saved[2] {};
    ::sigaction (SIGTERM, &counting, &saved[0]);
    ::sigaction (SIGHUP, &counting, &saved[1]);

    {
        std::vector<bool> onMessageThread;
        QuitSignals signals ([&] { onMessageThread.push_back (juce::MessageManager::existsAndIsCurrentThread()); });
        ASSERT_TRUE (signals.isActive());

        // From another thread, as a signal from outside may arrive on any thread.
        std::thread ([] { ::kill (::getpid(), SIGTERM); }).join();
        ASSERT_TRUE (pumpUntil ([&] { return onMessageThread.size() == 1; }, 10000));
        ::raise (SIGHUP);
        ASSERT_TRUE (pumpUntil ([&] { return onMessageThread.size() == 2; }, 10000));

        EXPECT_EQ (onMessageThread, (std::vector<bool> { true, true }));
        EXPECT_EQ (previousHandlerCalls, 0);
    }

    ::raise (SIGTERM);
    EXPECT_EQ (previousHandlerCalls, 1) << "the previous handler is back";

    ::sigaction (SIGTERM, &saved[0], nullptr);
    ::sigaction (SIGHUP, &saved[1], nullptr);
}
