#include <engine/timing/TempoGrid.h>

#include <gtest/gtest.h>

namespace tessaroon
{

TEST (TempoGrid, lengthsOfBarsAndBeats)
{
    struct Case
    {
        TempoGrid grid;
        double barSeconds;
        double samplesPerBeat;
        double samplesForFourBars;
    };

    const Case cases[] {
        { { 4, 4, 120.0, 44100.0 }, 2.0, 22050.0, 352800.0 },
        { { 3, 4, 97.5, 48000.0 }, 1.8461538461538463, 29538.461538461539, 354461.53846153844 },
        { { 7, 8, 70.0, 48000.0 }, 3.0, 20571.428571428572, 576000.0 },  // 140 eighths a minute
        { { 6, 8, 90.0, 44100.0 }, 2.0, 14700.0, 352800.0 },
        { { 5, 4, 133.0, 96000.0 }, 2.255639097744361, 43308.270676691727, 866165.41353383462 },
        { { 2, 2, 60.0, 22050.0 }, 4.0, 44100.0, 352800.0 },
    };

    for (const auto& c : cases)
    {
        const auto& g = c.grid;
        SCOPED_TRACE (juce::String (g.numerator) + "/" + juce::String (g.denominator) + " at " + juce::String (g.bpm));
        EXPECT_TRUE (g.isValid());
        EXPECT_DOUBLE_EQ (g.barSeconds(), c.barSeconds);
        EXPECT_DOUBLE_EQ (g.samplesPerBeat(), c.samplesPerBeat);
        EXPECT_DOUBLE_EQ (g.samplesForBars (4.0), c.samplesForFourBars);
        EXPECT_DOUBLE_EQ (g.samplesForBeats (g.numerator), g.samplesForBars (1.0));
        EXPECT_DOUBLE_EQ (g.barsInSamples (c.samplesForFourBars), 4.0);
        EXPECT_DOUBLE_EQ (g.beatsInSamples (c.samplesPerBeat * 3.0), 3.0);
        EXPECT_DOUBLE_EQ (g.secondsForBars (4.0) * g.sampleRate, c.samplesForFourBars);
    }
}

TEST (TempoGrid, wholeSampleLengthsAreExact)
{
    // Lengths that are whole numbers of samples must not come out a hair above, or a take
    // length rounded up would gain a sample. Every tempo with a whole bar length is tried.
    for (int num = 1; num <= 16; ++num)
        for (const int den : { 1, 2, 4, 8, 16 })
            for (double bpm = 20.0; bpm <= 300.0; bpm += 0.5)
                for (const double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0 })
                {
                    const TempoGrid grid { num, den, bpm, rate };
                    const auto numerator = static_cast<long long> (num) * 480 * static_cast<long long> (rate);
                    const auto denominator = den * static_cast<long long> (bpm * 2.0);

                    if (numerator % denominator == 0)
                    {
                        ASSERT_EQ (grid.samplesForBars (1.0), static_cast<double> (numerator / denominator))
                            << num << "/" << den << " at " << bpm << ", " << rate << " Hz";
                    }
                }
}

TEST (TempoGrid, nearestSamplesAndBarsToHold)
{
    const TempoGrid grid { 3, 4, 97.5, 48000.0 };   // 88615.38 samples a bar
    EXPECT_EQ (grid.nearestSamplesForBars (1), 88615);
    EXPECT_EQ (grid.nearestSamplesForBars (2), 177231);

    struct Case
    {
        juce::int64 samples;
        double tolerance;
        int bars;
    };

    const Case cases[] {
        { 88615, 0.001, 1 },         // a hair short of one bar
        { 88616, 0.001, 1 },         // a hair over: within the tolerance
        { 88800, 0.001, 2 },         // 1.002 bars: a second, partial bar
        { 88800, 0.01, 1 },          // the same within a wider tolerance
        { 89600, 0.01, 2 },          // 1.011 bars
        { 1, 0.001, 1 },             // never less than one bar
        { 0, 0.001, 1 },
        { 88615LL * 200, 0.001, 50 } // never more than the maximum
    };

    for (const auto& c : cases)
        EXPECT_EQ (grid.barsToHold (c.samples, c.tolerance, 50), c.bars) << c.samples << " " << c.tolerance;
}

TEST (TempoGrid, isValidOnlyWithEveryValueAboveZero)
{
    EXPECT_FALSE ((TempoGrid { 0, 4, 120.0, 48000.0 }).isValid());
    EXPECT_FALSE ((TempoGrid { 4, -1, 120.0, 48000.0 }).isValid());
    EXPECT_FALSE ((TempoGrid { 4, 4, -1.0, 48000.0 }).isValid());
    EXPECT_FALSE ((TempoGrid { 4, 4, 120.0, 0.0 }).isValid());
}

} // namespace tessaroon
