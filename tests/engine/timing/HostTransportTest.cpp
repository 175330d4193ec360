#include <engine/timing/HostTransport.h>

#include <gtest/gtest.h>

#include <cmath>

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

TEST (HostTransport, aReportWithoutTempoIsPresentButHasNoGrid)
{
    HostTransport transport;
    PositionInfo bare;
    bare.setIsPlaying (true);
    bare.setTimeInSamples (48000);

    const auto& state = transport.update (bare, 512, 48000.0);
    EXPECT_TRUE (state.valid);
    EXPECT_FALSE (state.hasGrid);
    EXPECT_TRUE (state.playing);

    // A tempo of 0 or a signature of 0 is never taken; one sent later gives the grid.
    auto unusable = playingAt (0.0, 0.0);
    unusable.setTimeSignature (juce::AudioPlayHead::TimeSignature { 0, 4 });
    EXPECT_FALSE (transport.update (unusable, 512, 48000.0).hasGrid);
    EXPECT_TRUE (transport.update (playingAt (0.0), 512, 48000.0).hasGrid);
    EXPECT_EQ (transport.update (unusable, 512, 48000.0).bpm, 120.0);
    EXPECT_EQ (transport.current().numerator, 3);
}

TEST (HostTransport, convertsBeatUnitTempoAndPositionToQuarterNotes)
{
    struct Case
    {
        HostBeatUnit unit;
        int num, den;
        double reportedBpm, reportedPosition;
        double bpm, ppq;
    };

    const Case cases[] {
        { HostBeatUnit::signature, 7, 8, 140.0, 14.0, 70.0, 7.0 },    // 140 eighths a minute
        { HostBeatUnit::signature, 6, 8, 180.0, 12.0, 90.0, 6.0 },
        { HostBeatUnit::signature, 4, 4, 120.0, 8.0, 120.0, 8.0 },
        { HostBeatUnit::signature, 3, 2, 60.0, 3.0, 120.0, 6.0 },     // half notes
        { HostBeatUnit::quarterNote, 7, 8, 70.0, 7.0, 70.0, 7.0 },    // VST3 reports quarter notes already
    };

    for (const auto& c : cases)
    {
        HostTransport transport (c.unit);
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (c.reportedBpm);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { c.num, c.den });
        info.setPpqPosition (c.reportedPosition);

        const auto& state = transport.update (info, 512, 48000.0);
        EXPECT_DOUBLE_EQ (state.bpm, c.bpm) << c.num << "/" << c.den;
        EXPECT_DOUBLE_EQ (state.ppq, c.ppq) << c.num << "/" << c.den;

        // Without a ppq the position comes from the samples at the converted tempo.
        info.setPpqPosition ({});
        info.setTimeInSamples (96000);
        EXPECT_DOUBLE_EQ (transport.update (info, 512, 48000.0).ppq, 2.0 * c.bpm / 60.0) << c.num << "/" << c.den;
    }
}

TEST (HostTransport, followsTheSamplesWhileTheHostPlaysOnAtASteadyTempo)
{
    // 97.5 bpm at 48 kHz; the host rounds its ppq to 1/1920 of a quarter note.
    constexpr double rate = 48000.0, bpm = 97.5, step = 1.0 / 1920.0;
    constexpr int n = 1024;
    const auto rounded = [] (double ppq) { return std::round (ppq / step) * step; };

    HostTransport transport;
    double hostPpq = 1.0;
    auto info = playingAt (rounded (hostPpq), bpm);
    const auto first = transport.update (info, n, rate).samplePosition;

    for (int block = 1; block < 500; ++block)
    {
        hostPpq += n * bpm / (60.0 * rate);
        info.setPpqPosition (rounded (hostPpq));
        const auto& state = transport.update (info, n, rate);
        ASSERT_EQ (state.samplePosition, first + block * n) << block;
        ASSERT_NEAR (state.ppq, hostPpq, 1.0e-9) << block;
    }
}

TEST (HostTransport, takesTheHostsPositionWhenItJumpsOrStandsStillAndFollowsOnAcrossATempoChange)
{
    constexpr double rate = 48000.0;
    constexpr int n = 480; // 0.02 quarter notes at 120 bpm
    HostTransport transport;
    transport.update (playingAt (1.0), n, rate);
    ASSERT_DOUBLE_EQ (transport.update (playingAt (1.02), n, rate).ppq, 1.02);

    // A nudge well beyond any rounding, though within 0.15 s: the host's place counts.
    EXPECT_DOUBLE_EQ (transport.update (playingAt (1.1), n, rate).ppq, 1.1);
    EXPECT_EQ (transport.current().samplePosition, 26400);

    // The same place reported again: the followed position stands still too.
    EXPECT_DOUBLE_EQ (transport.update (playingAt (1.1), n, rate).ppq, 1.1);
    EXPECT_EQ (transport.current().samplePosition, 26400);
    EXPECT_DOUBLE_EQ (transport.update (playingAt (1.12), n, rate).ppq, 1.12);
    EXPECT_EQ (transport.current().samplePosition, 26880);

    // A new tempo where the host was expected: the position follows on, and the beats go on at
    // the new tempo from where the old one left them.
    EXPECT_DOUBLE_EQ (transport.update (playingAt (1.14, 90.0), n, rate).ppq, 1.14);
    EXPECT_EQ (transport.current().samplePosition, 27360);
    const double beatsPerQuarter = transport.current().denominator / 4.0;
    EXPECT_NEAR (transport.current().beatsAt (27360, rate), 1.14 * beatsPerQuarter, 1.0e-12);
    EXPECT_NEAR (transport.current().beatsAt (27360 + 32000, rate), 2.14 * beatsPerQuarter, 1.0e-12);

    // A new tempo with a jump: the grid is taken from the host anew.
    EXPECT_DOUBLE_EQ (transport.update (playingAt (3.0, 120.0), n, rate).ppq, 3.0);
    EXPECT_EQ (transport.current().samplePosition, 72000);
    EXPECT_DOUBLE_EQ (transport.current().beatsAt (72000, rate), 3.0 * beatsPerQuarter);
}

TEST (HostTransport, barsBeginWhereTheHostSaysItsLastBarBegan)
{
    constexpr double rate = 48000.0;
    constexpr int n = 480; // 0.02 quarter notes at 120 bpm

    const auto report = [] (double ppq, int num, int den, juce::Optional<double> barStart)
    {
        auto info = playingAt (ppq);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { num, den });
        info.setPpqPositionOfLastBarStart (barStart);
        return info;
    };

    HostTransport transport;
    EXPECT_EQ (transport.update (report (8.5, 4, 4, 8.0), n, rate).barOffset, 0.0);

    // 3/4 from ppq 8 on, where the host was expected: bar lines at ppq 8, 11, 14, not at 9 and 12
    // as counted from ppq 0. The position follows on.
    const auto followed = transport.current().samplePosition + n;
    EXPECT_EQ (transport.update (report (8.52, 3, 4, 8.0), n, rate).barOffset, 2.0);
    EXPECT_EQ (transport.current().samplePosition, followed);

    // A bar start off by no more than the host's rounding moves no bar line; a further one does.
    EXPECT_EQ (transport.update (report (8.54, 3, 4, 8.0 + 1.0e-5), n, rate).barOffset, 2.0);
    EXPECT_NEAR (transport.update (report (8.56, 3, 4, 8.5), n, rate).barOffset, 2.5, 1.0e-12);

    // 6/8 from ppq 8.58: beats of eighths, counted on from where the quarter notes left them.
    const auto& eighths = transport.update (report (8.58, 6, 8, 8.58), n, rate);
    EXPECT_NEAR (eighths.barOffset, std::fmod (8.58 * 2.0, 6.0), 1.0e-9);
    EXPECT_NEAR (eighths.beatsAt (eighths.samplePosition, rate), 8.58 * 2.0, 1.0e-9);

    // A host that never reports a bar start has its bars counted from ppq 0, until it changes its
    // time signature while it plays: 3/4 told at ppq 8.02 begins on the 4/4 bar line at ppq 8.
    HostTransport lv2;
    EXPECT_EQ (lv2.update (report (7.98, 4, 4, {}), n, rate).barOffset, 0.0);
    EXPECT_NEAR (lv2.update (report (8.0, 4, 4, {}), n, rate).barOffset, 0.0, 1.0e-12);
    EXPECT_NEAR (lv2.update (report (8.02, 3, 4, {}), n, rate).barOffset, 2.0, 1.0e-9);
    EXPECT_NEAR (lv2.update (report (8.04, 3, 4, {}), n, rate).barOffset, 2.0, 1.0e-9);
}

} // namespace tessaroon
