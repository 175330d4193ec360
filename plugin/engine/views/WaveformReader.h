#pragma once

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

private:
    static constexpr int storedSummaries = 8;
};

} // namespace tessaroon
