#include <engine/recording/SignalDetector.h>

#include <gtest/gtest.h>

#include <vector>

namespace tessaroon
{

TEST (SignalDetector, testsOnlyOnceTheWindowIsFull)
{
    SignalDetector detector;
    std::vector<float> loud (400, 1.0f);
    const float* channels[] = { loud.data() };

    // The first 200 samples fill the window; the 201st is the first one tested.
    EXPECT_EQ (detector.scan (channels, 1, 0, 400, 0.5), 200);
}

TEST (SignalDetector, windowCarriesOverBlocksAndResetEmptiesIt)
{
    SignalDetector detector;
    std::vector<float> loud (150, 1.0f);
    const float* channels[] = { loud.data() };

    EXPECT_EQ (detector.scan (channels, 1, 0, 150, 0.5), -1);
    EXPECT_EQ (detector.scan (channels, 1, 0, 150, 0.5), 50);

    detector.reset();
    EXPECT_EQ (detector.scan (channels, 1, 0, 150, 0.5), -1);
}

TEST (SignalDetector, scansChannelsOneAfterTheOtherAndSkipsMissingOnes)
{
    SignalDetector detector;
    std::vector<float> silent (300, 0.0f), loud (300, 1.0f);
    const float* channels[] = { silent.data(), nullptr, loud.data() };

    // Channel 0 fills the window with silence; channel 2's samples then push the level up: once 51
    // of the 200 are at 1.0 the RMS (sqrt (51 / 200)) passes 0.5.
    EXPECT_EQ (detector.scan (channels, 3, 0, 300, 0.5), 50);
}

TEST (SignalDetector, oldSamplesLeaveTheWindow)
{
    SignalDetector detector;
    std::vector<float> burst (300, 0.0f);
    for (int i = 0; i < 100; ++i)
        burst[(size_t) i] = 1.0f;
    const float* channels[] = { burst.data() };

    // The burst is over before the window is full, and it has left the window when the level is
    // measured above 0.75 (100 of 200 gives 0.707).
    EXPECT_EQ (detector.scan (channels, 1, 0, 300, 0.75), -1);
}

} // namespace tessaroon
