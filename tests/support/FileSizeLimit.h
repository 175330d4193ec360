#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace tessaroon::test
{

/** Runs scenario in a child process forked from the test, so that what it sets for its process
    (a file size limit) ends with it. The scenario may use the test's assertions: the child prints
    their failures as usual. Returns 0 when the scenario finished without a failure, 1 with one,
    and -1 when the child crashed or did not end within timeoutMs (it is killed then). The child
    has a message queue of its own, but no other thread of the test: JUCE's timers do not run in
    it. Fork only from a test whose own threads have ended. */
int runInChildProcess (const std::function<void()>& scenario, int timeoutMs = 60000);

/** From now on this process writes no file past `bytes` bytes: a write that would is cut there
    and the next one fails with EFBIG ("File too large") instead of raising SIGXFSZ. For a child
    process only: the whole process is limited, every thread and every file. */
void limitFileSize (juce::int64 bytes);

/** The system's words for EFBIG, which end the report of a write past the limit. */
inline constexpr const char* fileTooLarge = "File too large";

/** Uses up this process's file descriptors: opening a file fails with EMFILE ("Too many open
    files") until the object goes and gives them back. Lowers the process's descriptor limit to
    at most 1024 first, so that this stays quick. For a child process only, while no other thread
    of it opens or closes files, and around a short stretch of code: the sanitizer build's type
    checks need a descriptor of their own the first time they meet a class. */
class DescriptorsUsedUp
{
public:
    DescriptorsUsedUp();
    ~DescriptorsUsedUp();

private:
    std::vector<int> held;

    JUCE_DECLARE_NON_COPYABLE (DescriptorsUsedUp)
};

/** Where a file size limit cuts a file of a known length. */
struct FileCut
{
    const char* where;
    juce::int64 limit; ///< bytes the file may hold
    bool fits;         ///< the whole file fits under the limit
};

/** Limits that cut a file of `total` bytes whose header has `header` bytes inside the header,
    inside the data and in its last block, and one that just fits it. */
std::vector<FileCut> cutsOf (juce::int64 header, juce::int64 total);

/** The bytes of the header JUCE's WAV writer writes for a file without metadata. */
juce::int64 wavHeaderBytes (int numChannels, int bitsPerSample, double sampleRate);

/** The bytes of file, to check that a file stayed or became what it should, byte for byte;
    empty when it cannot be read. */
juce::MemoryBlock bytesOf (const juce::File& file);

/** Every file below folder, hidden ones included, as paths relative to it, sorted and joined
    by ", "; empty for none. */
juce::String filesBelow (const juce::File& folder);

} // namespace tessaroon::test
