#include <BeatGrid.h>

#include <gtest/gtest.h>

using namespace tessaroon;

TEST (BeatGrid, aBeatOnTheEdgeBetweenTwoBlocksFallsIntoExactlyOne)
{
    // 48 kHz, 120 bpm: a beat every 24000 samples, blocks of 480 end exactly on it. The host's
    // ppq, added up block by block, may land a hair after the beat or before it.
    for (const double error : { 2.0e-10, -2.0e-10, 0.0 })
    {
        int beats = 0;

        for (juce::int64 position = 480; position < 4 * 24000; position += 480)
        {
            const double ppq = static_cast<double> (position) / 24000.0 + (position % 24000 == 0 ? error : 0.0);
            const auto grid = findHostCrossing ({ ppq, 120.0, 4, 4, hostSamplePosition (ppq, 120.0, 48000.0), 480, 48000.0 }, false);

            if (grid.beat)
            {
                ++beats;
                EXPECT_EQ (position % 24000, 0) << error;
                EXPECT_EQ (grid.offset, 0) << error;
                EXPECT_EQ (grid.bar, position % 96000 == 0) << error;
            }
        }

        EXPECT_EQ (beats, 3) << "the beats at 24000, 48000 and 72000 with ppq off by " << error;
    }
}
