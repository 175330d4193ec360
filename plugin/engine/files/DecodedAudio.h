#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tessaroon
{

/** Audio decoded whole, with what a writer needs to keep its form, or why there is none. */
struct DecodedAudio
{
    /** Ok when buffer holds the audio; else the reason, worded to follow "not loaded: ". */
    juce::Result result = juce::Result::ok();
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    juce::StringPairArray metadata;

    /** No audio, for the reason given. */
    static DecodedAudio failure (const juce::String& reason)
    {
        DecodedAudio none;
        none.result = juce::Result::fail (reason);
        return none;
    }
};

} // namespace tessaroon
