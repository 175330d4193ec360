/*
 * Writes files that start with a marker and hands a reader only to streams that start with it.
 * Each reader sleeps on every read, fills it with a constant and runs out after a set count,
 * noting its progress in the shared StallTrace.
 */
#include "StallingAudioFormat.h"

#include <limits>

namespace tessaroon::test
{

namespace
{
    // The marker is compared together with its terminating null, so it is nine bytes long.
    const char magic[] = "STALLING";
    constexpr int fileBytes = 4096;

    class StallingReader : public juce::AudioFormatReader
    {
    public:
        StallingReader (juce::InputStream* source, StallTrace& traceToWrite)
            : juce::AudioFormatReader (source, "Stalling"), trace (traceToWrite)
        {
            sampleRate = StallingAudioFormat::rate;
            bitsPerSample = 32;
            // Far more than it holds: only its reads running out end a decoding.
            lengthInSamples = std::numeric_limits<int>::max();
            numChannels = 1;
            usesFloatingPointData = true;
        }

        ~StallingReader() override
        {
            trace.closed = true;
            trace.readerClosed.signal();
        }

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                          int numSamples) override
        {
            juce::ignoreUnused (startSampleInFile);
            // The count goes up first, so the call that runs out is counted too; the first read
            // wakes a test waiting for the decoding to begin.
            const int read = ++trace.reads;

            if (read == 1)
                trace.firstRead.signal();

            // With readsInAll at 1200 and readMs at 100, reads 1 to 1200 take two minutes, and
            // read 1201 returns false at once.
            if (read > StallingAudioFormat::readsInAll)
            {
                trace.readToEnd = true;
                return false;
            }

            juce::Thread::sleep (StallingAudioFormat::readMs);

            // Null channel pointers are skipped; every sample written is 0.25.
            for (int channel = 0; channel < numDestChannels; ++channel)
                if (auto* destination = reinterpret_cast<float*> (destChannels[channel]))
                    std::fill_n (destination + startOffsetInDestBuffer, numSamples, 0.25f);

            return true;
        }

    private:
        StallTrace& trace;
    };
}

StallingAudioFormat::StallingAudioFormat (StallTrace& traceToWrite)
    : juce::AudioFormat ("Stalling", ".stall"), trace (traceToWrite)
{
}

juce::File StallingAudioFormat::writeFile (const juce::File& file)
{
    // A zeroed 4096-byte file with the marker at its start; an empty File tells the caller the
    // write failed.
    juce::MemoryBlock bytes (fileBytes, true);
    bytes.copyFrom (magic, 0, sizeof (magic));
    file.getParentDirectory().createDirectory();
    return file.replaceWithData (bytes.getData(), bytes.getSize()) ? file : juce::File();
}

juce::AudioFormatReader* StallingAudioFormat::createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails)
{
    char header[sizeof (magic)] {};

    // On a match, the new reader takes the stream over.
    if (source->read (header, sizeof (header)) == static_cast<int> (sizeof (header)) && std::memcmp (header, magic, sizeof (magic)) == 0)
        return new StallingReader (source, trace);

    // A short stream or a different header leaves the stream to the caller unless it asked for it
    // to be deleted.
    if (deleteStreamIfOpeningFails)
        delete source;

    return nullptr;
}

} // namespace tessaroon::test
