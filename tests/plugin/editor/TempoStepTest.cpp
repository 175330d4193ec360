#include <editor/TempoStep.h>

#include <gtest/gtest.h>

#include <limits>

namespace tessaroon
{
namespace
{

TEST (TempoStep, doublesAndHalvesInsideTheViewsRangeAndNeverAnUnsetTempo)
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
        { 300.0, 2.0, 500.0 },
        { 600.0, 2.0, 500.0 },
        { 1000.0, 0.5, 500.0 },
        { 30.0, 0.5, 20.0 },
        { 0.0, 2.0, std::nullopt },
        { -1.0, 2.0, std::nullopt },
        { -1.0, 0.5, std::nullopt },
        { std::numeric_limits<double>::quiet_NaN(), 2.0, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.bpm << " x " << c.factor);
        EXPECT_EQ (steppedTempo (c.bpm, c.factor, 20.0, 500.0), c.expected);
    }
}

} // namespace
} // namespace tessaroon
