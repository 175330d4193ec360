/*
 * Checks the take arithmetic against hand-worked numbers: take lengths from bars, time signature,
 * tempo and sample rate, crossfade lengths from seconds, the linear crossfade between two samples,
 * and the strict comparison of a window's level with a threshold.
 */
#include <engine/recording/TakeMaths.h>

#include <gtest/gtest.h>

namespace tessaroon
{

TEST (TakeMaths, takeLengthsInSamples)
{
    struct Case { int bars, num, den; double bpm, rate; juce::int64 samples; };
    // A beat is a 1/den note, so 6/8 at 120 bpm is six eighths of 0.25 s each, 1.5 s, which is
    // 72000 samples at 48 kHz.
    const Case cases[] = {
        { 1, 4, 4, 120.0, 48000.0, 96000 },
        { 1, 4, 4, 120.0, 44100.0, 88200 },
        { 4, 4, 4, 120.0, 48000.0, 384000 },
        { 1, 3, 4, 120.0, 48000.0, 72000 },
        { 1, 6, 8, 120.0, 48000.0, 72000 },
        { 2, 4, 4, 128.5, 44100.0, 164732 }, // 164731.5...: rounded up
    };

    for (const auto& c : cases)
        EXPECT_EQ (TakeMaths::takeLengthInSamples ({ c.num, c.den, c.bpm, c.rate }, c.bars), c.samples)
            << c.bars << " bars of " << c.num << "/" << c.den << " at " << c.bpm;
}

TEST (TakeMaths, crossfadeLengthRoundsDownAndIsZeroWhenOff)
{
    EXPECT_EQ (TakeMaths::crossfadeLengthInSamples (0.05, 48000.0), 2400);
    EXPECT_EQ (TakeMaths::crossfadeLengthInSamples (0.05, 44100.0), 2205);
    // 0.00001 s at 48 kHz is 0.48 samples, which rounds down to none.
    EXPECT_EQ (TakeMaths::crossfadeLengthInSamples (0.00001, 48000.0), 0);
    EXPECT_EQ (TakeMaths::crossfadeLengthInSamples (0.0, 48000.0), 0);
    EXPECT_EQ (TakeMaths::crossfadeLengthInSamples (-1.0, 48000.0), 0);
}

TEST (TakeMaths, crossfadeMovesLinearlyFromLiveToPreRoll)
{
    EXPECT_EQ (TakeMaths::crossfade (1.0f, -1.0f, 0, 4), 1.0f);
    EXPECT_EQ (TakeMaths::crossfade (1.0f, -1.0f, 1, 4), 0.5f);
    EXPECT_EQ (TakeMaths::crossfade (1.0f, -1.0f, 2, 4), 0.0f);
    EXPECT_EQ (TakeMaths::crossfade (1.0f, -1.0f, 3, 4), -0.5f);
}

TEST (TakeMaths, levelExactlyAtTheThresholdIsNotAbove)
{
    // A sum of 50 over 200 samples is a mean square of 0.25 and an RMS of 0.5, equal to the
    // threshold and so not above it.
    EXPECT_FALSE (TakeMaths::isAboveThreshold (200 * 0.25, 200, 0.5));
    EXPECT_TRUE (TakeMaths::isAboveThreshold (200 * 0.2501, 200, 0.5));
    EXPECT_FALSE (TakeMaths::isAboveThreshold (0.0, 200, 0.0));
    EXPECT_FALSE (TakeMaths::isAboveThreshold (-1.0e-12, 200, 0.0));
}

} // namespace tessaroon
