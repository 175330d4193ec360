// The harness itself: isolated folders per test, and windows that work on the test display.

#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <set>
#include <thread>

using namespace tessaroon::test;

TEST (Harness, eachTestHasItsOwnEmptyHomeAndTemporaryFolder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto tmp = juce::File::getSpecialLocation (juce::File::tempDirectory);

    // The per-test home folder's name carries the suite and test names, and the documents folder
    // lies inside it.
    EXPECT_TRUE (home.getFullPathName().contains ("tessaroon-test-Harness-eachTestHasItsOwnEmptyHomeAndTemporaryFolder"));
    EXPECT_TRUE (home.isDirectory());
    EXPECT_TRUE (tmp.isDirectory());
    EXPECT_EQ (home.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).isAChildOf (home));
}

TEST (Harness, twoClaimsOfTheSameNameNeverGetTheSameFolder)
{
    const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
    constexpr int claimsPerThread = 300;
    std::array<juce::Array<juce::File>, 2> claimed;
    std::atomic<int> ready { 0 };

    // Both threads claim the same name 300 times each, racing to produce clashes.
    const auto claimMany = [&] (juce::Array<juce::File>& into)
    {
        ++ready;

        // A spin until both threads have arrived, so their claims overlap instead of running one
        // after the other.
        while (ready < 2) {}

        for (int i = 0; i < claimsPerThread; ++i)
            into.add (claimNewFolder (base, "same name"));
    };

    std::thread other (claimMany, std::ref (claimed[1]));
    claimMany (claimed[0]);
    other.join();

    std::set<juce::String> distinct;

    for (const auto& files : claimed)
        for (const auto& file : files)
        {
            EXPECT_TRUE (file.isDirectory()) << file.getFullPathName();
            distinct.insert (file.getFullPathName());
        }

    // 600 distinct existing folders means no two claims, across or within threads, returned the
    // same folder.
    EXPECT_EQ (distinct.size(), 2u * claimsPerThread);
}

TEST (Harness, aWindowOnTheTestDisplayShowsAndReportsItsState)
{
    // The window needs an X display; without DISPLAY the test is skipped instead of failing.
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display: run through scripts/with-display";

    juce::DocumentWindow window ("Tessaroon test", juce::Colours::black, juce::DocumentWindow::allButtons);
    window.setSize (320, 200);
    window.setVisible (true);
    // Message handling lets the window really reach the desktop before its state is checked.
    pumpMessages (50);

    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_FALSE (window.isMinimised());
    EXPECT_EQ (window.getWidth(), 320);
}

TEST (Harness, theCapturingLoggerCollectsFrameworkMessages)
{
    CapturingLogger log;
    // The location prefix "path:line::" is stripped, so "/some/path.h:12::message" is captured as
    // "message".
    juce::Logger::writeToLog ("/some/path.h:12::message");
    EXPECT_EQ (log.messagesAfterLocation(), juce::StringArray ("message"));
}
