#pragma once

#include <PoolThreads.h>

#include <juce_audio_utils/juce_audio_utils.h>

namespace tessaroon
{

/**
    The thread that reads the waveform views' audio in the background, with the store of their
    summaries. One serves every view in the process (held through juce::SharedResourcePointer),
    so that a processor starts no reader thread of its own: with many instances in a host, they
    would cost a thread each, started and stopped with every instance.
*/
class WaveformReader : public juce::AudioThumbnailCache
{
public:
    WaveformReader() : juce::AudioThumbnailCache (storedSummaries) {}

    /** Ends the thread as soon as its current piece of reading is done: the base would look
        every 2 ms whether it has gone. */
    ~WaveformReader() override
    {
        auto& thread = getTimeSliceThread();
        thread.signalThreadShouldExit();
        thread.notify();
        PluginParameters::waitForThreadEnd (thread, juce::Time::getMillisecondCounter() + endingWaitMs);
    }

private:
    static constexpr int storedSummaries = 8;
    /** Beyond this the base's own ending takes over. */
    static constexpr juce::uint32 endingWaitMs = 1000;
};

} // namespace tessaroon
