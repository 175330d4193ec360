#pragma once

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <functional>

namespace tessaroon::test
{

/** Creates a new folder base/name (or name(2), name(3) … when that is taken) and returns it. The
    folder is taken by one mkdir, so two processes running the same test at once (the debug and
    the sanitizer suites share the temporary folder) never share, or delete, each other's. */
juce::File claimNewFolder (const juce::File& base, const juce::String& name);

/** Gives every test its own HOME and TMPDIR (JUCE reads both for the documents and temporary
    folders), and removes them after the test. Installed by the test main. */
class IsolatedFoldersListener : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart (const ::testing::TestInfo& info) override;
    void OnTestEnd (const ::testing::TestInfo& info) override;

private:
    juce::File root;
    juce::String oldHome, oldTmp;
};

/** Collects the messages written to the JUCE logger while it is alive. */
class CapturingLogger : public juce::Logger
{
public:
    CapturingLogger();
    ~CapturingLogger() override;

    void logMessage (const juce::String& message) override;

    /** The captured messages with everything up to and including "::" removed. */
    juce::StringArray messagesAfterLocation() const;

    juce::StringArray messages;

private:
    juce::Logger* previous;
    juce::CriticalSection lock;
};

/** The threads of this process that carry `name`, of which Linux keeps the first 15 characters
    (/proc/self/task/<id>/comm). */
int threadsNamed (const juce::String& name);

/** Runs the message loop for the given time, so timers and async messages are delivered. */
void pumpMessages (int milliseconds);

/** Runs the message loop until the condition holds or the timeout passes; returns the condition. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds);

} // namespace tessaroon::test
