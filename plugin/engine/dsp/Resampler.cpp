#include "engine/dsp/Resampler.h"

#include "engine/dsp/Rounding.h"
#include "engine/processor/JobLane.h"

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

Converter makeConverter (double sourceRate, double targetRate, int numChannels)
{
    // Very high quality, above soxr's defaults, with a linear phase so that every frequency stays
    // time-aligned. The phase response belongs to the recipe, not to the flags.
    auto quality = soxr_quality_spec (SOXR_VHQ | SOXR_LINEAR_PHASE, 0);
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

/** Runs all of input through the converter in pieces and fills output from its start; returns the
    number of samples written, at most output's length, or -1 when the converter fails or stalls
    or the thread is asked to stop. */
std::int64_t convert (soxr_t converter, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output)
{
    const auto numChannels = input.getNumChannels();
    const auto inputLength = static_cast<size_t> (input.getNumSamples());
    const auto outputLength = static_cast<size_t> (output.getNumSamples());
    size_t consumed = 0;
    size_t produced = 0;

    while (produced < outputLength)
    {
        if (JobLane::stopRequested())
            return -1;

        // Once the input is used up a null input flushes the filter's tail.
        const auto finished = consumed == inputLength;
        const auto offered = finished ? size_t { 0 } : std::min (pieceFrames, inputLength - consumed);
        const auto in = channelsFrom (input.getArrayOfReadPointers(), numChannels, consumed);
        auto out = channelsFrom (output.getArrayOfWritePointers(), numChannels, produced);
        size_t taken = 0;
        size_t given = 0;

        if (soxr_process (converter, finished ? nullptr : in.data(), offered, &taken,
                          out.data(), outputLength - produced, &given) != nullptr)
            return -1;

        if (taken == 0 && given == 0)
            return finished ? static_cast<std::int64_t> (produced) : -1;

        consumed += taken;
        produced += given;
    }

    return static_cast<std::int64_t> (produced);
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

int resampleBuffer (juce::AudioBuffer<float>& buffer, double sourceRate, double targetRate)
{
    if (! areUsableSampleRates (sourceRate, targetRate))
        return 0;

    const auto length = resampledLength (buffer.getNumSamples(), sourceRate, targetRate);
    if (length > std::numeric_limits<int>::max())
        return 0;

    if (sourceRate == targetRate)
        return buffer.getNumSamples();

    juce::AudioBuffer<float> output (buffer.getNumChannels(), static_cast<int> (length));
    std::int64_t produced = 0;

    if (length > 0 && buffer.getNumSamples() > 0 && buffer.getNumChannels() > 0)
    {
        const auto converter = makeConverter (sourceRate, targetRate, buffer.getNumChannels());
        if (converter == nullptr)
            return 0;

        produced = convert (converter.get(), buffer, output);
        if (produced < 0)
            return 0;
    }

    // The filter may end a sample short of the exact length: pad with silence.
    output.clear (static_cast<int> (produced), static_cast<int> (length - produced));
    buffer = std::move (output);
    return static_cast<int> (length);
}

} // namespace tessaroon::dsp
