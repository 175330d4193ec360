#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

/** Sample-rate conversion of whole buffers, for loaded files, the player's loops and the click sample.

    Everything here runs on job threads, never on the audio thread: the conversion allocates and
    takes time in proportion to the buffer. The functions keep no state, so any number of threads
    may call them at once. */
namespace tessaroon::dsp
{

/** How closely a conversion keeps the audio. Both are linear phase with the same pass band.
    - veryHigh: for loops and loaded files; its long filter takes milliseconds to design.
    - high: for a short sound such as the click, where that design would cost many times the
      conversion itself; a shallower stop band (still far below what a click could show). */
enum class Quality { veryHigh, high };

/** True when both rates are finite and above 0, the only rates a conversion accepts. Pure; any thread. */
bool areUsableSampleRates (double sourceRate, double targetRate) noexcept;

/** The number of samples that numSamples samples at sourceRate become at targetRate:
    nearest (numSamples * targetRate / sourceRate), halves to even (80 samples from 48 kHz to
    44.1 kHz are 73.5, which gives 74). 0 for a negative count or rates that are not usable;
    saturates at the 64-bit limit. Pure; any thread. */
std::int64_t resampledLength (std::int64_t numSamples, double sourceRate, double targetRate) noexcept;

/** Converts every channel of buffer in place from sourceRate to targetRate and returns the number
    of valid samples, which is also the buffer's new length: exactly resampledLength() of its old
    length. The output is time-aligned with the input (input sample k lands on sample
    k * targetRate / sourceRate) and its end is padded with silence where the filter gives fewer
    samples. Equal rates leave the buffer as it is.

    Returns 0 and leaves the buffer untouched when the rates are not usable (a target rate of 0
    included), when the result would not fit a buffer, when the converter fails, or when the
    thread or pool job running it is asked to stop (the conversion checks between pieces).

    [job] Not for the audio thread: allocates the converted buffer and the converter's working
    memory; peak memory is the input and the converted buffer. */
int resampleBuffer (juce::AudioBuffer<float>& buffer, double sourceRate, double targetRate,
                   Quality quality = Quality::veryHigh);

/**
    The conversion of resampleBuffer for audio that arrives in pieces: the input goes in as it comes
    and the output leaves through a sink in pieces, so neither the whole input nor the whole output
    is ever held. Given the same audio, the output equals resampleBuffer's sample for sample.

    [job] One thread; allocates its converter and one piece of output at construction.
*/
class StreamResampler
{
public:
    /** Takes numFrames frames of every channel; false stops the conversion. */
    using Sink = std::function<bool (const float* const* channels, int numFrames)>;

    /** A converter for numChannels channels; isReady() says whether it could be made (rates that
        are not usable, or a failure of the converter, give none). */
    StreamResampler (double sourceRate, double targetRate, int numChannels, Quality quality = Quality::veryHigh);
    ~StreamResampler();

    bool isReady() const noexcept;

    /** Converts numFrames frames of input and hands what comes out to sink. False when the
        converter fails, the sink refuses, or the thread or pool job is asked to stop. */
    bool push (const float* const* input, int numFrames, const Sink& sink);

    /** Flushes the filter and ends the output at exactly resampledLength() of all the input pushed,
        padding with silence where the filter gives fewer samples. Returns the output's length, or
        -1 on a failure as in push. */
    std::int64_t finish (const Sink& sink);

private:
    struct Converter;
    bool hand (const Sink& sink, int frames);

    double sourceRate, targetRate;
    int numChannels;
    std::unique_ptr<Converter> converter;
    juce::AudioBuffer<float> output;
    std::int64_t consumed = 0, produced = 0;

    JUCE_DECLARE_NON_COPYABLE (StreamResampler)
};

} // namespace tessaroon::dsp
