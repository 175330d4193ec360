#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace tessaroon::test
{

/** A private HOME and TMPDIR for a benchmark, as every test has: the saves and the working folder
    stay out of the user's folders. Removed with everything in it when the sandbox goes. Create it
    before JUCE is initialised and before anything reads these variables. */
class BenchmarkSandbox
{
public:
    explicit BenchmarkSandbox (const char* name)
        : root (juce::File::createTempFile (name))
    {
        root.getChildFile ("home").createDirectory();
        root.getChildFile ("tmp").createDirectory();
        setenv ("HOME", root.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
        setenv ("TMPDIR", root.getChildFile ("tmp").getFullPathName().toRawUTF8(), 1);
    }

    ~BenchmarkSandbox() { root.deleteRecursively(); }

    /** The sandbox's own folder, beside home and tmp, for a benchmark's source files. */
    const juce::File& getFolder() const noexcept { return root; }

private:
    const juce::File root;

    JUCE_DECLARE_NON_COPYABLE (BenchmarkSandbox)
};

} // namespace tessaroon::test
