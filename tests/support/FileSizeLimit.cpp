/*
 * Test helpers for scenarios that change limits for the whole process. runInChildProcess forks the
 * test so that a scenario can lower the file size limit (limitFileSize) or use up its descriptors
 * (DescriptorsUsedUp) while the test process keeps its own limits, and the scenario's result comes
 * back as the child's exit status. cutsOf and wavHeaderBytes work out the byte limits at which
 * such a scenario cuts a WAV file, and bytesOf and filesBelow let the test compare what is left on
 * disk afterwards.
 */
#include "FileSizeLimit.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaroon::test
{

int runInChildProcess (const std::function<void()>& scenario, int timeoutMs)
{
    // Flushed before forking so the child does not inherit unwritten stdio buffers and print them
    // a second time.
    std::fflush (stdout);
    std::fflush (stderr);
    const auto child = ::fork();

    if (child < 0)
        return -1;

    if (child == 0)
    {
        // The message queue the child inherits shares its socket with the test's: the child's
        // messages would go astray. It gets a queue of its own.
        juce::MessageManager::deleteInstance();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        scenario();
        // _exit does not flush stdio, so the child's assertion reports are flushed here or lost.
        std::fflush (stdout);
        std::fflush (stderr);
        // No exit handlers: they belong to the test process.
        ::_exit (::testing::Test::HasFailure() ? 1 : 0);
    }

    int status = 0;

    // Polls the child every 5 ms with WNOHANG instead of blocking, so that a child that hangs can
    // be killed at the deadline.
    for (const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);;)
    {
        const auto ended = ::waitpid (child, &status, WNOHANG);

        // A child killed by a signal, such as a crash, has no exit status and counts as -1.
        if (ended == child)
            return WIFEXITED (status) ? WEXITSTATUS (status) : -1;

        // On a failed wait or a timeout the child is killed and then reaped, so no zombie process
        // stays behind.
        if (ended < 0 || juce::Time::getMillisecondCounter() > deadline)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, &status, 0);
            return -1;
        }

        juce::Thread::sleep (5);
    }
}

void limitFileSize (juce::int64 bytes)
{
    // Once SIGXFSZ is ignored, a write past the limit fails with EFBIG instead of killing the
    // process.
    std::signal (SIGXFSZ, SIG_IGN);
    rlimit limit {};
    ::getrlimit (RLIMIT_FSIZE, &limit);
    // Only the soft limit is set; the hard limit stays as getrlimit read it.
    limit.rlim_cur = static_cast<rlim_t> (bytes);
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limit), 0);
}

DescriptorsUsedUp::DescriptorsUsedUp()
{
    rlimit limit {};
    ::getrlimit (RLIMIT_NOFILE, &limit);
    // A soft limit of at most 1024 keeps the loop below short, even when the system allows many
    // more descriptors.
    limit.rlim_cur = std::min<rlim_t> (limit.rlim_cur, 1024);
    EXPECT_EQ (::setrlimit (RLIMIT_NOFILE, &limit), 0);

    // Descriptors are handed out lowest first: once one open fails, every free one is held.
    for (;;)
    {
        // O_CLOEXEC keeps the held descriptors out of any program the child might exec.
        const auto descriptor = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);

        if (descriptor < 0)
        {
            // Any other error would mean the loop stopped before the descriptor table was full.
            EXPECT_EQ (errno, EMFILE);
            break;
        }

        held.push_back (descriptor);
    }
}

DescriptorsUsedUp::~DescriptorsUsedUp()
{
    for (const auto descriptor : held)
        ::close (descriptor);
}

// Example: header 44 and total 1044 give limits 22, 544, 1043 and 1044, and only the last one fits
// the whole file.
std::vector<FileCut> cutsOf (juce::int64 header, juce::int64 total)
{
    return { { "inside the header", header / 2, false },
             { "inside the data", header + (total - header) / 2, false },
             { "at the last block", total - 1, false },
             { "exactly at the end", total, true } };
}

// Writes a WAV with no samples into memory; what is left there is the header alone.
juce::int64 wavHeaderBytes (int numChannels, int bitsPerSample, double sampleRate)
{
    juce::MemoryBlock header;
    auto stream = std::make_unique<juce::MemoryOutputStream> (header, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (numChannels), bitsPerSample, {}, 0));

    // A format the writer refuses gives 0; the stream is still owned by its unique_ptr here and is
    // freed with it.
    if (writer == nullptr)
        return 0;

    stream.release(); // the writer owns it and completes the header when it goes
    // Destroying the writer finishes the header in the block, so the size is read only after this.
    writer.reset();
    return static_cast<juce::int64> (header.getSize());
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

juce::String filesBelow (const juce::File& folder)
{
    juce::StringArray paths;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*"))
        paths.add (file.getRelativePathFrom (folder));

    // A case-sensitive sort gives a stable order, so the joined string can be compared exactly.
    paths.sort (false);
    return paths.joinIntoString (", ");
}

} // namespace tessaroon::test
