#include <engine/timing/HostTransport.h>

#include <gtest/gtest.h>

namespace tessaroon
{

using PositionInfo = juce::AudioPlayHead::PositionInfo;

namespace
{
    PositionInfo playingAt (juce::Optional<double> ppq, double bpm = 120.0)
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 3, 8 });
        info.setPpqPosition (ppq);
        return info;
    }
}

TEST (HostTransport, isInvalidUntilTheHostReports)
{
    HostTransport transport;
    EXPECT_FALSE (transport.update ({}, 512, 48000.0).valid);

    const auto& state = transport.update (playingAt (2.0), 512, 48000.0);
    EXPECT_TRUE (state.valid);
    EXPECT_EQ (state.ppq, 2.0);
    EXPECT_EQ (state.numerator, 3);
    EXPECT_EQ (state.denominator, 8);
    EXPECT_TRUE (state.playing);
}

TEST (HostTransport, advancesBetweenReportsWhilePlaying)
{
    HostTransport transport;
    transport.update (playingAt (1.0), 480, 48000.0);

    // 480 samples at 120 bpm and 48 kHz are 0.02 quarter notes.
    EXPECT_DOUBLE_EQ (transport.update ({}, 960, 48000.0).ppq, 1.02);
    EXPECT_DOUBLE_EQ (transport.update ({}, 960, 48000.0).ppq, 1.06);

    // A report without ppq (LV2 hosts) keeps the tempo and signature it lacks and moves on.
    PositionInfo sparse;
    sparse.setIsPlaying (true);
    EXPECT_DOUBLE_EQ (transport.update (sparse, 960, 48000.0).ppq, 1.10);
    EXPECT_EQ (transport.current().bpm, 120.0);
    EXPECT_EQ (transport.current().numerator, 3);
}

TEST (HostTransport, derivesPpqFromTheSamplePosition)
{
    HostTransport transport;
    auto info = playingAt ({}, 90.0);
    info.setTimeInSamples (96000);

    // 2 s at 90 bpm are 3 quarter notes.
    EXPECT_DOUBLE_EQ (transport.update (info, 512, 48000.0).ppq, 3.0);
}

TEST (HostTransport, standsStillWhileStopped)
{
    HostTransport transport;
    auto info = playingAt (4.0);
    info.setIsPlaying (false);
    transport.update (info, 512, 48000.0);
    EXPECT_EQ (transport.update ({}, 512, 48000.0).ppq, 4.0);
}

TEST (HostTransport, neverTakesATempoOrSignatureThatCannotRun)
{
    HostTransport transport;
    auto info = playingAt (0.0, 0.0);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 0, 4 });
    EXPECT_FALSE (transport.update (info, 512, 48000.0).valid);

    transport.update (playingAt (0.0), 512, 48000.0);
    EXPECT_EQ (transport.update (info, 512, 48000.0).bpm, 120.0);
    EXPECT_EQ (transport.current().numerator, 3);
}

} // namespace tessaroon
