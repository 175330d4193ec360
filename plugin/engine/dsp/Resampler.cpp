#include "engine/dsp/Resampler.h"

#include "engine/dsp/Rounding.h"
#include "engine/threads/JobLane.h"

#include <soxr.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

namespace tessaroon::dsp
{
namespace
{

// Passband edge as a fraction of the lower rate's Nyquist frequency: a 2 % transition band.
constexpr double passbandEnd = 0.98;
// Input frames handed to the converter per call. soxr works through a large input far faster in
// pieces of this size than in one call, with the same output.
constexpr size_t pieceFrames = 16384;

using Converter = std::unique_ptr<std::remove_pointer_t<soxr_t>, decltype (&soxr_delete)>;

Converter makeConverter (double sourceRate, double targetRate, int numChannels, Quality wanted)
{
    // Very high quality, above soxr's defaults (or its high quality for short sounds), with a
    // linear phase so that every frequency stays time-aligned. The phase response belongs to the
    // recipe, not to the flags.
    const auto recipe = wanted == Quality::veryHigh ? SOXR_VHQ : SOXR_HQ;
    auto quality = soxr_quality_spec (recipe | SOXR_LINEAR_PHASE, 0);
    quality.passband_end = passbandEnd;
    const auto io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    const auto runtime = soxr_runtime_spec (1);

    soxr_error_t error = nullptr;
    Converter converter (soxr_create (sourceRate, targetRate, static_cast<unsigned> (numChannels),
                                      &error, &io, &quality, &runtime),
                         &soxr_delete);
    if (error != nullptr)
        converter.reset();
    return converter;
}

/** Channel pointers from a sample position on, in the split layout soxr reads and writes. */
template <typename Sample>
std::vector<Sample*> channelsFrom (Sample* const* channels, int numChannels, size_t position)
{
    std::vector<Sample*> pointers;
    for (int channel = 0; channel < numChannels; ++channel)
        pointers.push_back (channels[channel] + position);
    return pointers;
}

} // namespace

bool areUsableSampleRates (double sourceRate, double targetRate) noexcept
{
    return std::isfinite (sourceRate) && std::isfinite (targetRate) && sourceRate > 0 && targetRate > 0;
}

std::int64_t resampledLength (std::int64_t numSamples, double sourceRate, double targetRate) noexcept
{
    if (numSamples <= 0 || ! areUsableSampleRates (sourceRate, targetRate))
        return 0;

    const auto exact = static_cast<double> (numSamples) * targetRate / sourceRate;
    constexpr auto limit = static_cast<double> (std::numeric_limits<std::int64_t>::max());
    return exact >= limit ? std::numeric_limits<std::int64_t>::max() : nearest (exact);
}

int resampleBuffer (juce::AudioBuffer<float>& buffer, double sourceRate, double targetRate, Quality quality)
{
    if (! areUsableSampleRates (sourceRate, targetRate))
        return 0;

    const auto length = resampledLength (buffer.getNumSamples(), sourceRate, targetRate);
    if (length > std::numeric_limits<int>::max())
        return 0;

    if (sourceRate == targetRate)
        return buffer.getNumSamples();

    juce::AudioBuffer<float> output (buffer.getNumChannels(), static_cast<int> (length));

    if (length > 0 && buffer.getNumSamples() > 0 && buffer.getNumChannels() > 0)
    {
        StreamResampler resampler (sourceRate, targetRate, buffer.getNumChannels(), quality);
        int written = 0;
        const StreamResampler::Sink collect = [&output, &written] (const float* const* channels, int given)
        {
            const int frames = juce::jmin (given, output.getNumSamples() - written);

            for (int channel = 0; channel < output.getNumChannels(); ++channel)
                output.copyFrom (channel, written, channels[channel], frames);

            written += frames;
            return true;
        };

        if (! resampler.isReady() || ! resampler.push (buffer.getArrayOfReadPointers(), buffer.getNumSamples(), collect)
            || resampler.finish (collect) < 0)
            return 0;
    }

    buffer = std::move (output);
    return static_cast<int> (length);
}

//==============================================================================
struct StreamResampler::Converter
{
    Converter (soxr_t c) : handle (c, &soxr_delete) {}
    std::unique_ptr<std::remove_pointer_t<soxr_t>, decltype (&soxr_delete)> handle;
};

StreamResampler::StreamResampler (double source, double target, int channels, Quality quality)
    : sourceRate (source), targetRate (target), numChannels (channels)
{
    if (channels < 1 || ! areUsableSampleRates (source, target))
        return;

    if (auto made = makeConverter (source, target, channels, quality))
    {
        converter = std::make_unique<Converter> (made.release());
        output.setSize (channels, static_cast<int> (pieceFrames));
    }
}

StreamResampler::~StreamResampler() = default;

bool StreamResampler::isReady() const noexcept
{
    return converter != nullptr;
}

bool StreamResampler::hand (const Sink& sink, int frames)
{
    produced += frames;
    return frames == 0 || sink (output.getArrayOfReadPointers(), frames);
}

bool StreamResampler::push (const float* const* input, int numFrames, const Sink& sink)
{
    if (converter == nullptr)
        return false;

    size_t done = 0;
    const auto total = static_cast<size_t> (juce::jmax (0, numFrames));

    while (done < total)
    {
        if (JobLane::stopRequested())
            return false;

        const auto offered = std::min (pieceFrames, total - done);
        const auto in = channelsFrom (input, numChannels, done);
        auto out = channelsFrom (output.getArrayOfWritePointers(), numChannels, 0);
        size_t taken = 0, given = 0;

        if (soxr_process (converter->handle.get(), in.data(), offered, &taken, out.data(),
                          static_cast<size_t> (output.getNumSamples()), &given) != nullptr)
            return false;

        // A converter that neither takes nor gives has stalled.
        if (taken == 0 && given == 0)
            return false;

        done += taken;
        consumed += static_cast<std::int64_t> (taken);

        if (! hand (sink, static_cast<int> (given)))
            return false;
    }

    return true;
}

std::int64_t StreamResampler::finish (const Sink& sink)
{
    if (converter == nullptr)
        return -1;

    const auto length = resampledLength (consumed, sourceRate, targetRate);

    // Once the input is used up a null input flushes the filter's tail.
    while (produced < length)
    {
        if (JobLane::stopRequested())
            return -1;

        const auto room = static_cast<size_t> (std::min<std::int64_t> (output.getNumSamples(), length - produced));
        auto out = channelsFrom (output.getArrayOfWritePointers(), numChannels, 0);
        size_t taken = 0, given = 0;

        if (soxr_process (converter->handle.get(), nullptr, 0, &taken, out.data(), room, &given) != nullptr)
            return -1;

        // The filter may end a sample short of the exact length: pad with silence.
        if (given == 0)
        {
            output.clear (0, static_cast<int> (room));
            given = room;
        }

        if (! hand (sink, static_cast<int> (given)))
            return -1;
    }

    return length;
}

} // namespace tessaroon::dsp
