// The harness itself: isolated folders per test, and windows that work on the test display.

#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace tessaroon::test;

TEST (Harness, eachTestHasItsOwnEmptyHomeAndTemporaryFolder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto tmp = juce::File::getSpecialLocation (juce::File::tempDirectory);

    EXPECT_TRUE (home.getFullPathName().contains ("tessaroon-test-Harness-eachTestHasItsOwnEmptyHomeAndTemporaryFolder"));
    EXPECT_TRUE (home.isDirectory());
    EXPECT_TRUE (tmp.isDirectory());
    EXPECT_EQ (home.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).isAChildOf (home));
}

TEST (Harness, aWindowOnTheTestDisplayShowsAndReportsItsState)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display: run through scripts/with-display";

    juce::DocumentWindow window ("Tessaroon test", juce::Colours::black, juce::DocumentWindow::allButtons);
    window.setSize (320, 200);
    window.setVisible (true);
    pumpMessages (50);

    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_FALSE (window.isMinimised());
    EXPECT_EQ (window.getWidth(), 320);
}

TEST (Harness, theCapturingLoggerCollectsFrameworkMessages)
{
    CapturingLogger log;
    juce::Logger::writeToLog ("/some/path.h:12::message");
    EXPECT_EQ (log.messagesAfterLocation(), juce::StringArray ("message"));
}
