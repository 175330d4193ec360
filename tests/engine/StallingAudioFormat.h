#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

namespace tessaroon::test
{

/** What became of the decoding of a stalling file, written by its reader on the loading thread. */
struct StallTrace
{
    /** Calls to read: each one takes StallingAudioFormat::readMs. */
    std::atomic<int> reads { 0 };
    /** The decoder read until the reader had no more: the load would have run to its end. */
    std::atomic<bool> readToEnd { false };
    /** The reader was deleted: the decoding is over, however it ended. */
    std::atomic<bool> closed { false };
    juce::WaitableEvent firstRead { true };
    juce::WaitableEvent readerClosed { true };
};

/**
    A decoder for files that StallingAudioFormat::writeFile makes: mono audio at 48 kHz that
    decodes slowly, a tenth of a second for every read however short, and runs out only after
    readsInAll reads (two minutes at the least), so that a load of one is still running long
    after anything a test does with it. Registered last in a format manager, it only takes the
    files it made. Its readers note their progress in a StallTrace, which must outlive the format's
    manager.
*/
class StallingAudioFormat : public juce::AudioFormat
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int readMs = 100;
    static constexpr int readsInAll = 1200;

    explicit StallingAudioFormat (StallTrace& traceToWrite);

    /** Writes a file this format decodes. */
    static juce::File writeFile (const juce::File& file);

    juce::Array<int> getPossibleSampleRates() override { return { static_cast<int> (rate) }; }
    juce::Array<int> getPossibleBitDepths() override { return { 32 }; }
    bool canDoStereo() override { return false; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }
    juce::AudioFormatReader* createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails) override;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&,
                                              int) override
    {
        return nullptr;
    }

private:
    StallTrace& trace;
};

} // namespace tessaroon::test
