/*
 * Checks the resampler from three sides. resampledLength predicts the output length, rounded to
 * the nearest integer with halves to even. resampleBuffer converts a buffer in place and returns
 * its new length. StreamResampler takes audio in pieces, hands output to a sink, and must match
 * the whole-buffer result exactly. Small helpers build silence and sines, find peaks and fit
 * sines, so each test can measure position, frequency and level after conversion. Unusable rates
 * and results too long for a buffer give 0 and leave the buffer as it was.
 */
#include "engine/dsp/Resampler.h"
#include "engine/dsp/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace tessaroon::dsp
{
namespace
{

// The clear is needed because a JUCE AudioBuffer's samples start undefined.
juce::AudioBuffer<float> silence (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();
    return buffer;
}

// Both channels hold the same sine, with phase zero at sample 0.
juce::AudioBuffer<float> sine (int numSamples, double frequency, double sampleRate, float amplitude)
{
    auto buffer = silence (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto value = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
        buffer.setSample (0, i, value);
        buffer.setSample (1, i, value);
    }
    return buffer;
}

// Compares magnitudes, so a negative peak counts too; on ties max_element returns the first index.
int peakIndex (const juce::AudioBuffer<float>& buffer, int channel)
{
    const auto* data = buffer.getReadPointer (channel);
    return static_cast<int> (std::max_element (data, data + buffer.getNumSamples(),
                                               [] (float a, float b) { return std::abs (a) < std::abs (b); })
                             - data);
}

/** Least-squares fit of a sine of known frequency over a whole number of its cycles. */
struct SineFit
{
    double amplitude = 0;
    double residualRms = 0;
};

// Projects the data onto a sine and a cosine of the frequency and scales by 2 / count, which gives
// their coefficients only over whole cycles. The amplitude is their hypotenuse and the residual is
// the RMS of what the fitted sine leaves. The phase uses the absolute index i, so starting later
// does not shift the reference.
SineFit fitSine (const float* data, int start, int count, double frequency, double sampleRate)
{
    double s = 0, c = 0;
    for (int i = start; i < start + count; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
        s += data[i] * std::sin (phase);
        c += data[i] * std::cos (phase);
    }
    s *= 2.0 / count;
    c *= 2.0 / count;

    double residual = 0;
    for (int i = start; i < start + count; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
        const auto error = data[i] - (s * std::sin (phase) + c * std::cos (phase));
        residual += error * error;
    }
    return { std::hypot (s, c), std::sqrt (residual / count) };
}

//==============================================================================
struct LengthCase
{
    std::int64_t numSamples;
    double sourceRate, targetRate;
    // The true length numSamples * targetRate / sourceRate, rounded to the nearest integer with
    // halves to even.
    std::int64_t expected;
};

void PrintTo (const LengthCase& c, std::ostream* out)
{
    *out << c.numSamples << " samples " << c.sourceRate << " -> " << c.targetRate << " Hz";
}

class ResampledLengthTest : public ::testing::TestWithParam<LengthCase> {};

// Besides the predicted length, the buffer is actually converted and must come out that long with
// both channels kept. The impulse at sample 0 gives non-empty inputs some content.
TEST_P (ResampledLengthTest, computedAndProducedLengthsAreTheNearestHalvesToEven)
{
    const auto& c = GetParam();
    EXPECT_EQ (resampledLength (c.numSamples, c.sourceRate, c.targetRate), c.expected);

    auto buffer = silence (2, static_cast<int> (c.numSamples));
    if (c.numSamples > 0)
        buffer.setSample (0, 0, 1.0f);
    EXPECT_EQ (resampleBuffer (buffer, c.sourceRate, c.targetRate), c.expected);
    EXPECT_EQ (buffer.getNumSamples(), c.expected);
    EXPECT_EQ (buffer.getNumChannels(), 2);
}

// The short cases show small inputs: 1 sample at 44.1 to 96 kHz is 2.18, so 2; 2 samples at 96 to
// 44.1 kHz is 0.92, so 1; 1 sample at 96 to 8 kHz is 0.083, so 0, and a non-empty input can come
// out empty.
INSTANTIATE_TEST_SUITE_P (Resampler, ResampledLengthTest, ::testing::Values (
    LengthCase { 80, 48000, 44100, 74 },         // 73.5: the tie goes to the even 74
    LengthCase { 1845, 44100, 48000, 2008 },     // the built-in click: 2008.16
    LengthCase { 1845, 44100, 96000, 4016 },     // 4016.33
    LengthCase { 1845, 44100, 22050, 922 },      // 922.5: the tie goes to the even 922
    LengthCase { 48000, 48000, 44100, 44100 },
    LengthCase { 352800, 44100, 48000, 384000 },
    LengthCase { 1, 44100, 96000, 2 },
    LengthCase { 2, 96000, 44100, 1 },
    LengthCase { 1, 96000, 8000, 0 },
    LengthCase { 0, 44100, 48000, 0 },
    LengthCase { 3, 44100, 44100, 3 }));

//==============================================================================
struct RatePair
{
    double sourceRate, targetRate;
};

void PrintTo (const RatePair& rates, std::ostream* out)
{
    *out << rates.sourceRate << " -> " << rates.targetRate << " Hz";
}

class UnusableRatesTest : public ::testing::TestWithParam<RatePair> {};

// A zero, negative, NaN or infinite rate on either side makes both functions return 0. The buffer
// keeps its 500 samples, and channel 1 is checked to keep every value.
TEST_P (UnusableRatesTest, convertNothingAndLeaveTheBufferAlone)
{
    const auto& rates = GetParam();
    auto buffer = sine (500, 1000, 44100, 0.5f);
    const auto original = buffer;

    EXPECT_EQ (resampledLength (500, rates.sourceRate, rates.targetRate), 0);
    EXPECT_EQ (resampleBuffer (buffer, rates.sourceRate, rates.targetRate), 0);
    ASSERT_EQ (buffer.getNumSamples(), 500);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ (buffer.getSample (1, i), original.getSample (1, i));
}

INSTANTIATE_TEST_SUITE_P (Resampler, UnusableRatesTest, ::testing::Values (
    RatePair { 44100, 0 },
    RatePair { 0, 48000 },
    RatePair { -44100, 48000 },
    RatePair { 44100, std::numeric_limits<double>::quiet_NaN() },
    RatePair { std::numeric_limits<double>::infinity(), 48000 }));

// The predicted length saturates at the largest int64 instead of overflowing. Converting 100
// samples from 1 Hz to 1e8 Hz would need 1e10 samples, more than a buffer's int length, so the
// conversion returns 0 and the buffer keeps its 100 samples.
TEST (Resampler, resultsTooLongForABufferAreRefused)
{
    EXPECT_EQ (resampledLength (std::numeric_limits<std::int64_t>::max(), 1, 1.0e6),
               std::numeric_limits<std::int64_t>::max());

    auto buffer = silence (1, 100);
    EXPECT_EQ (resampleBuffer (buffer, 1, 1.0e8), 0);
    EXPECT_EQ (buffer.getNumSamples(), 100);
}

//==============================================================================
class ResamplerRatesTest : public ::testing::TestWithParam<RatePair> {};

// An impulse at k must peak within one sample of k * ratio. Its height must be at least 0.4,
// scaled down by the ratio when the rate falls: at 48 to 22.05 kHz the ratio is 0.459, so the
// floor is about 0.18. The positions include the first sample and one near the end, so edge
// handling is covered.
TEST_P (ResamplerRatesTest, anImpulseLandsOnItsScaledPosition)
{
    const auto& rates = GetParam();
    constexpr int length = 4410;
    const auto ratio = rates.targetRate / rates.sourceRate;

    for (const int k : { 0, 1, 100, 1001, 3333, length - 10 })
    {
        auto buffer = silence (1, length);
        buffer.setSample (0, k, 1.0f);
        resampleBuffer (buffer, rates.sourceRate, rates.targetRate);

        const auto peak = peakIndex (buffer, 0);
        EXPECT_NEAR (peak, nearest (k * ratio), 1) << "impulse at " << k;
        EXPECT_GT (std::abs (buffer.getSample (0, peak)), 0.4 * std::min (1.0, ratio)) << "impulse at " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (Resampler, ResamplerRatesTest, ::testing::Values (
    RatePair { 44100, 48000 },
    RatePair { 48000, 44100 },
    RatePair { 44100, 96000 },
    RatePair { 96000, 44100 },
    RatePair { 22050, 44100 },
    RatePair { 48000, 22050 }));

//==============================================================================
struct SineCase
{
    double sourceRate, targetRate, frequency;
};

void PrintTo (const SineCase& c, std::ostream* out)
{
    *out << c.frequency << " Hz sine " << c.sourceRate << " -> " << c.targetRate << " Hz";
}

class ResamplerSineTest : public ::testing::TestWithParam<SineCase> {};

// One second of sine goes in and one second comes out. The fit skips the first and last tenth and
// spans 0.8 s, which holds whole cycles at every frequency listed: 800 at 1 kHz, 16800 at 21 kHz.
// The level must be within 0.2 % and the residual below 1e-4 of the amplitude on both channels.
TEST_P (ResamplerSineTest, aSineKeepsItsFrequencyAndLevel)
{
    const auto& c = GetParam();
    constexpr float amplitude = 0.5f;
    auto buffer = sine (static_cast<int> (c.sourceRate), c.frequency, c.sourceRate, amplitude);
    resampleBuffer (buffer, c.sourceRate, c.targetRate);

    // One second of output; the fit spans a whole number of cycles away from both ends.
    ASSERT_EQ (buffer.getNumSamples(), static_cast<int> (c.targetRate));
    const auto start = static_cast<int> (c.targetRate / 10);
    const auto count = static_cast<int> (c.targetRate * 8 / 10);

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto fit = fitSine (buffer.getReadPointer (channel), start, count, c.frequency, c.targetRate);
        EXPECT_NEAR (fit.amplitude, amplitude, amplitude * 0.002) << "channel " << channel;
        EXPECT_LT (fit.residualRms, amplitude * 1.0e-4) << "channel " << channel;
    }
}

INSTANTIATE_TEST_SUITE_P (Resampler, ResamplerSineTest, ::testing::Values (
    SineCase { 44100, 48000, 1000 },
    SineCase { 48000, 44100, 1000 },
    SineCase { 44100, 96000, 1000 },
    SineCase { 96000, 44100, 1000 },
    SineCase { 44100, 48000, 20000 },
    SineCase { 48000, 44100, 21000 })); // 95 % of the lower Nyquist: still in the passband

// Quality::high must give the same length as resampledLength, an impulse within one sample of its
// scaled place, and a 1 kHz level and residual as tight as the default.
TEST (Resampler, theClickQualityKeepsLengthsPositionsAndLevels)
{
    // The shorter filter changes the stop band only.
    for (const auto& rates : { RatePair { 44100, 48000 }, RatePair { 44100, 96000 }, RatePair { 48000, 22050 } })
    {
        SCOPED_TRACE (::testing::PrintToString (rates.sourceRate) + " -> " + ::testing::PrintToString (rates.targetRate));
        const auto ratio = rates.targetRate / rates.sourceRate;

        auto impulse = silence (1, 1845);
        impulse.setSample (0, 700, 1.0f);
        EXPECT_EQ (resampleBuffer (impulse, rates.sourceRate, rates.targetRate, Quality::high),
                   resampledLength (1845, rates.sourceRate, rates.targetRate));
        EXPECT_NEAR (peakIndex (impulse, 0), nearest (700 * ratio), 1);

        constexpr float amplitude = 0.5f;
        auto tone = sine (static_cast<int> (rates.sourceRate), 1000, rates.sourceRate, amplitude);
        resampleBuffer (tone, rates.sourceRate, rates.targetRate, Quality::high);
        const auto fit = fitSine (tone.getReadPointer (0), static_cast<int> (rates.targetRate / 10),
                                  static_cast<int> (rates.targetRate * 8 / 10), 1000, rates.targetRate);
        EXPECT_NEAR (fit.amplitude, amplitude, amplitude * 0.002);
        EXPECT_LT (fit.residualRms, amplitude * 1.0e-4);
    }
}

TEST (Resampler, anImpulseComesOutSymmetricWithALinearPhase)
{
    // At twice the rate the impulse lands exactly on a sample, so a linear-phase filter leaves
    // mirror images on both sides; any other phase response rings more on one side.
    auto buffer = silence (1, 2000);
    buffer.setSample (0, 1000, 1.0f);
    resampleBuffer (buffer, 22050, 44100);

    // The impulse at 1000 doubles to exactly 2000.
    ASSERT_EQ (peakIndex (buffer, 0), 2000);
    float asymmetry = 0;
    // Compares each pair of samples mirrored about the peak, up to 999 samples away.
    for (int offset = 1; offset < 1000; ++offset)
        asymmetry = std::max (asymmetry, std::abs (buffer.getSample (0, 2000 - offset) - buffer.getSample (0, 2000 + offset)));
    EXPECT_LT (asymmetry, 1.0e-5f);
}

// 15 kHz lies above 11025 Hz, the Nyquist of 22050 Hz, so the output must be near silent.
TEST (Resampler, removesWhatLiesAboveTheLowerNyquist)
{
    constexpr float amplitude = 0.5f;
    auto buffer = sine (48000, 15000, 48000, amplitude);
    resampleBuffer (buffer, 48000, 22050);

    // The RMS skips 2205 samples, a tenth of a second, at each end.
    const auto rms = buffer.getRMSLevel (0, 2205, 22050 - 2 * 2205);
    EXPECT_LT (rms, amplitude * 1.0e-5);
}

// Equal rates must copy every sample bit for bit and keep the length.
TEST (Resampler, equalRatesCopyEverySampleExactly)
{
    juce::Random random (42);
    auto buffer = silence (2, 1000);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 1000; ++i)
            buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
    const auto original = buffer;

    ASSERT_EQ (resampleBuffer (buffer, 44100, 44100), 1000);
    ASSERT_EQ (buffer.getNumSamples(), 1000);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (buffer.getSample (channel, i), original.getSample (channel, i));
}

// Channel 1 is silent and must stay exactly zero, so no channel leaks into another. The length is
// nearest(4353.74) = 4354.
TEST (Resampler, convertsEveryChannelOnItsOwn)
{
    auto buffer = silence (3, 4000);
    buffer.setSample (0, 500, 1.0f);
    buffer.setSample (2, 2500, 1.0f);

    ASSERT_EQ (resampleBuffer (buffer, 44100, 48000), nearest (4000 * 48000.0 / 44100));
    ASSERT_EQ (buffer.getNumChannels(), 3);

    EXPECT_NEAR (peakIndex (buffer, 0), nearest (500 * 48000.0 / 44100), 1);
    EXPECT_EQ (buffer.getMagnitude (1, 0, buffer.getNumSamples()), 0.0f);
    EXPECT_NEAR (peakIndex (buffer, 2), nearest (2500 * 48000.0 / 44100), 1);
    EXPECT_GT (buffer.getMagnitude (2, 0, buffer.getNumSamples()), 0.5f);
}

// With zero samples, the output is zero samples and keeps both channels. With zero channels, the
// length is still computed and set: 100 * 48000 / 44100 = 108.84, so 109.
TEST (Resampler, emptyInputsGiveEmptyOrSilentOutputs)
{
    auto noSamples = silence (2, 0);
    EXPECT_EQ (resampleBuffer (noSamples, 44100, 48000), 0);
    EXPECT_EQ (noSamples.getNumSamples(), 0);
    EXPECT_EQ (noSamples.getNumChannels(), 2);

    juce::AudioBuffer<float> noChannels (0, 100);
    EXPECT_EQ (resampleBuffer (noChannels, 44100, 48000), 109);
    EXPECT_EQ (noChannels.getNumSamples(), 109);
    EXPECT_EQ (noChannels.getNumChannels(), 0);
}

} // namespace
// 50000 samples at 44.1 to 48 kHz give nearest(54421.77) = 54422. The piece sizes run from one
// sample, through sizes on either side of 16384, to the whole input. Each streamed result must
// equal the whole-buffer conversion bit for bit.
TEST (Resampler, audioStreamedInPiecesOfAnySizeConvertsAsTheWholeBuffer)
{
    // Pieces that split the converter's own steps anywhere, and a sink that takes what comes.
    juce::Random random (7);
    auto whole = silence (2, 50000);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < whole.getNumSamples(); ++i)
            whole.setSample (channel, i, random.nextFloat() - 0.5f);
    const auto input = whole;
    ASSERT_EQ (resampleBuffer (whole, 44100, 48000), 54422);

    for (const int pieceSize : { 1, 441, 16384, 16385, 50000 })
    {
        StreamResampler resampler (44100, 48000, 2);
        ASSERT_TRUE (resampler.isReady());
        auto streamed = silence (2, 0);
        // Appends each block the resampler delivers, and setSize keeps what was already collected.
        const StreamResampler::Sink collect = [&streamed] (const float* const* channels, int frames)
        {
            const int start = streamed.getNumSamples();
            streamed.setSize (2, start + frames, true);
            for (int channel = 0; channel < 2; ++channel)
                streamed.copyFrom (channel, start, channels[channel], frames);
            return true;
        };

        // When pieceSize does not divide 50000, the last piece is shorter.
        for (int done = 0; done < input.getNumSamples(); done += pieceSize)
        {
            const int frames = juce::jmin (pieceSize, input.getNumSamples() - done);
            const float* piece[] { input.getReadPointer (0, done), input.getReadPointer (1, done) };
            ASSERT_TRUE (resampler.push (piece, frames, collect)) << pieceSize;
        }

        // finish passes the remaining output through the sink and returns the total frames
        // produced.
        ASSERT_EQ (resampler.finish (collect), 54422) << pieceSize;
        ASSERT_EQ (streamed.getNumSamples(), 54422) << pieceSize;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < streamed.getNumSamples(); ++i)
                ASSERT_EQ (streamed.getSample (channel, i), whole.getSample (channel, i)) << pieceSize << " at " << i;
    }

    // A sink that refuses stops the conversion.
    StreamResampler refused (44100, 48000, 2);
    // A sink that returns false makes push return false.
    EXPECT_FALSE (refused.push (input.getArrayOfReadPointers(), input.getNumSamples(), [] (const float* const*, int) { return false; }));
    // A zero target rate leaves the resampler not ready.
    EXPECT_FALSE (StreamResampler (44100, 0, 2).isReady());
}

} // namespace tessaroon::dsp
