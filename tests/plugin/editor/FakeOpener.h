#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tessaroon::test
{

/**
    A stand-in for the desktop's "xdg-open": a script alone on PATH that records the
    arguments it was given and the process that started it. PATH is restored on destruction.
*/
class FakeOpener
{
public:
    /** What one run of the script saw. */
    struct Run
    {
        juce::StringArray arguments;
        int parentProcess = 0;
    };

    /** installScript false leaves PATH without any "xdg-open". A record of an earlier opener goes. */
    explicit FakeOpener (bool installScript = true);
    ~FakeOpener();

    /** Waits (up to 20 s) for the script's record; nothing when it never ran. */
    std::optional<Run> waitForRun() const;
    /** Whether the script has run so far. */
    bool hasRun() const;

    /** The processes whose parent is this test process. */
    static juce::Array<int> childProcesses();

private:
    juce::File folder;
    juce::File record;
    juce::String oldPath;
};

} // namespace tessaroon::test
