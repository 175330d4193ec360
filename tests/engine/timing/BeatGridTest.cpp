#include <engine/timing/BeatGrid.h>

#include <gtest/gtest.h>

#include <utility>

namespace tessaroon
{

TEST (BeatGrid, aBeatAtABlocksFirstSampleCountsOnceWhateverRoundingTheHostPositionCarries)
{
    // 120 bpm in 4/4 at 48 kHz: a beat every 24000 samples. The block before ends on beat 1.
    constexpr double rate = 48000.0;
    constexpr int n = 480;

    for (const double rounding : { -1.0e-9, 0.0, 1.0e-9 })
    {
        const auto blockAt = [&] (double ppq)
        {
            return HostBlock { ppq, { 4, 4, 120.0, rate }, hostSamplePosition (ppq, 120.0, rate), n };
        };

        const auto before = findHostCrossing (blockAt (1.0 - n / 24000.0 + rounding), false);
        const auto at = findHostCrossing (blockAt (1.0 + rounding), false);

        EXPECT_FALSE (before.beat) << rounding;
        EXPECT_TRUE (at.beat) << rounding;
        EXPECT_EQ (at.offset, 0) << rounding;
    }
}

TEST (BeatGrid, barsCountFromTheBarOffset)
{
    // 3/4 at 120 bpm and 48 kHz: the block ends just past ppq 8, a bar line only when the bars
    // began at ppq 2 (or 8, 5, ...), not counted from ppq 0.
    constexpr double rate = 48000.0;
    constexpr int n = 480;
    const double ppq = 8.0 - 0.01;

    for (const auto& [barOffset, bar] : { std::pair { 2.0, true }, std::pair { 0.0, false } })
    {
        const auto crossing = findHostCrossing ({ ppq, { 3, 4, 120.0, rate }, hostSamplePosition (ppq, 120.0, rate), n, 0, 0.0,
                                                  barOffset },
                                                false);
        EXPECT_TRUE (crossing.beat) << barOffset;
        EXPECT_EQ (crossing.bar, bar) << barOffset;
        EXPECT_EQ (crossing.offset, 240) << barOffset;
    }
}

} // namespace tessaroon
