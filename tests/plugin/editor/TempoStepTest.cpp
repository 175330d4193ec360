#include <editor/TempoStep.h>

#include <gtest/gtest.h>

#include <limits>

namespace tessaroon
{
namespace
{

// The bounds are the bpm parameter's range, -1 to 1000: doubling stops at 1000 and never goes
// down, halving never goes up, and an unset tempo is left alone.
TEST (TempoStep, doublingNeverLowersAndHalvingNeverRaisesTheTempo)
{
    struct Case
    {
        double bpm, factor;
        std::optional<double> expected;
    };

    const Case cases[] = {
        { 120.0, 2.0, 240.0 },
        { 120.0, 0.5, 60.0 },
        { 250.0, 2.0, 500.0 },
        { 300.0, 2.0, 600.0 },
        { 600.0, 2.0, 1000.0 },
        { 1000.0, 2.0, 1000.0 },
        { 1200.0, 2.0, 1200.0 },
        { 1200.0, 0.5, 600.0 },
        { 1000.0, 0.5, 500.0 },
        { 30.0, 0.5, 15.0 },
        { 1.0, 0.5, 0.5 },
        { 0.0, 2.0, std::nullopt },
        { -1.0, 2.0, std::nullopt },
        { -1.0, 0.5, std::nullopt },
        { std::numeric_limits<double>::quiet_NaN(), 2.0, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.bpm << " x " << c.factor);
        const auto stepped = steppedTempo (c.bpm, c.factor, -1.0, 1000.0);
        EXPECT_EQ (stepped, c.expected);

        if (stepped)
        {
            EXPECT_TRUE (c.factor > 1.0 ? *stepped >= c.bpm : *stepped <= c.bpm);
        }
    }
}

} // namespace
} // namespace tessaroon
