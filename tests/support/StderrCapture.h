#pragma once

#include <juce_core/juce_core.h>

namespace tessaroon::test
{

/**
    Collects what the process writes to its standard error while it is alive (JUCE reports a
    failed assertion there in a debug build), and writes it through to the real standard error
    when it ends, so nothing is lost from the test's output.
*/
class StderrCapture
{
public:
    StderrCapture();
    ~StderrCapture();

    /** Everything written so far. */
    juce::String text() const;

private:
    juce::TemporaryFile file;
    int savedDescriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (StderrCapture)
};

} // namespace tessaroon::test
