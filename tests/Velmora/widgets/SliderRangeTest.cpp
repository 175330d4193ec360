/*
 * Checks SliderRange through table-driven cases: each case builds a range with rangeOf, calls one
 * member, and compares the result with the expected number or text, streaming the inputs into the
 * failure message. The cases cover snapping to the interval grid, decimals derived from the
 * interval, rejecting non-finite ranges, formatting, reading typed numbers, wheel and velocity
 * steps, and linear proportions.
 */
#include "Velmora/widgets/SliderRange.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace zan
{
namespace
{

// Goes through set, so every case also passes set's checks; set's result is dropped.
SliderRange rangeOf (double minimum, double maximum, double interval)
{
    SliderRange range;
    range.set (minimum, maximum, interval);
    return range;
}

struct ConstrainCase
{
    double minimum, maximum, interval, value, expected;
};

TEST (SliderRange, constrainSnapsToTheGridThenLimitsToTheRange)
{
    // The grid starts at the minimum. For 0.5..3 step 1 the points are 0.5, 1.5, 2.5, so 1.4
    // becomes 1.5. For -10..0 step 3 they are -10, -7, -4, -1, so -5 becomes -4. Interval 0 leaves
    // the value unsnapped, 3.5 rounds up to 4, and infinity ends at the maximum.
    const ConstrainCase cases[] = {
        { 0, 10, 1, 3.4, 3 },      { 0, 10, 1, 3.5, 4 },       { 0, 10, 0, 12, 10 },
        { 0, 10, 0, -1, 0 },       { 5, 5, 0, 7, 5 },          { 5, 5, 1, -3, 5 },
        { 1, 16, 1, 0, 1 },        { 0, 10, 0.5, 2.5, 2.5 },   { 0, 10, 1, 2.5, 3 },
        { 0.5, 3, 1, 1.4, 1.5 },   { -10, 0, 3, -5, -4 },      { 0, 10, 0, 3.25, 3.25 },
        { 0, 10, 1, std::numeric_limits<double>::infinity(), 10 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (rangeOf (c.minimum, c.maximum, c.interval).constrain (c.value), c.expected)
            << c.minimum << ".." << c.maximum << " step " << c.interval << " value " << c.value;
}

struct DecimalsCase
{
    double interval;
    int decimals;
};

TEST (SliderRange, decimalsFollowTheIntervalAndNeverHang)
{
    // Interval 0 gives 7 decimals, a negative interval counts by its size (-0.25 gives 2),
    // anything finer than 1e-7 still gives 7, and whole or huge intervals give 0.
    const DecimalsCase cases[] = {
        { 0, 7 },      { 1, 0 },       { 0.1, 1 },     { 0.25, 2 },   { 0.5, 1 },    { 0.001, 3 },
        { 1.5, 1 },    { -0.25, 2 },   { 1.0e-7, 7 },  { 4.0e-8, 7 }, { 1.0e-12, 7 }, { 1000, 0 },
        { 1.0e15, 0 }, { 3.0e18, 0 },  { 1.0e300, 0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (SliderRange::decimalPlacesFor (c.interval), c.decimals) << c.interval;
        // A maximum of 1e301 keeps every interval in the table, even 1e300, inside a valid range.
        EXPECT_EQ (rangeOf (0, 1.0e301, c.interval).getNumDecimalPlaces(), c.decimals) << c.interval;
    }
}

TEST (SliderRange, setRefusesNonFiniteAndReportsNoChangeForTheSameRange)
{
    const auto inf = std::numeric_limits<double>::infinity();
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    auto range = rangeOf (1, 16, 0.5);
    EXPECT_FALSE (range.set (1, 16, 0.5));

    // Each triple puts one non-finite number in a different position; each must be refused and
    // leave all four values, decimals included, as they were.
    for (const auto& bad : { std::array { nan, 16.0, 0.5 }, std::array { 1.0, inf, 0.5 }, std::array { 1.0, 16.0, -inf } })
    {
        EXPECT_FALSE (range.set (bad[0], bad[1], bad[2]));
        EXPECT_EQ (range.getMinimum(), 1.0);
        EXPECT_EQ (range.getMaximum(), 16.0);
        EXPECT_EQ (range.getInterval(), 0.5);
        EXPECT_EQ (range.getNumDecimalPlaces(), 1);
    }

    EXPECT_TRUE (range.set (0, 100, 0.1));
    EXPECT_EQ (range.getNumDecimalPlaces(), 1);
}

struct TextCase
{
    double interval, value;
    const char* suffix;
    const char* text;
};

TEST (SliderRange, textShowsTheConstrainedValueWithTheIntervalsDecimals)
{
    // Interval 0 prints seven decimals, interval 1 rounds 2.5 to 3 before printing, and 0.25
    // prints 0.5 as 0.50; the suffix is appended as given.
    const TextCase cases[] = {
        { 0.5, 2.5, "", "2.5" },   { 1, 2.5, "", "3" },         { 0, 2.5, "", "2.5000000" },
        { 1, 7, " db", "7 db" },   { 0.25, 0.5, "", "0.50" },   { 1, -3, " db", "-3 db" },
    };

    for (const auto& c : cases)
    {
        const auto range = rangeOf (-10, 10, c.interval);
        EXPECT_EQ (range.textFromValue (range.constrain (c.value), c.suffix), juce::String (c.text)) << c.text;
    }
}

struct TypedRangeCase
{
    const char* typed;
    std::optional<double> value;
};

TEST (SliderRange, typedTextReadsTheLeadingNumber)
{
    // Signs and white space may come before the number, and in +-2 the minus wins. Reading stops
    // at the first character that cannot continue the number, so 1.5.7 reads 1.5 and 7,5 reads 7.
    // Text before the number, as in dB 7, gives no value.
    const TypedRangeCase cases[] = {
        { "+ 7.5dB", 7.5 }, { "  -3.25 db", -3.25 }, { "++ +4", 4 },  { "12", 12 },
        { "1.5.7", 1.5 },   { "+-2", -2 },           { "7,5", 7 },    { "\t8x9", 8 },
        { ".5", 0.5 },
        // Text without a number is no value, not 0.
        { "abc", {} },      { "", {} },              { "-", {} },     { "+ .", {} },
        { "dB 7", {} },
    };

    for (const auto& c : cases)
    {
        const auto read = SliderRange::valueFromText (c.typed);
        ASSERT_EQ (read.has_value(), c.value.has_value()) << c.typed;

        if (c.value)
        {
            EXPECT_DOUBLE_EQ (*read, *c.value) << c.typed;
        }
    }

    // A typed number goes through the range as any value does.
    EXPECT_EQ (rangeOf (0, 10, 0.5).constrain (*SliderRange::valueFromText ("+ 7.5dB")), 7.5);
}

struct WheelRangeCase
{
    double minimum, maximum, interval, value, amount;
    bool dial;
    double expected;
};

TEST (SliderRange, wheelStepsByAtLeastOneInterval)
{
    // A tiny amount still moves one interval: 50 with step 0.1 and amount 0.01 goes to 50.1. Step
    // 5 with amount 0.5 moves a whole 5, the result stops at the maximum, and a dial with no
    // interval stays put.
    const WheelRangeCase cases[] = {
        { 0, 10, 1, 5, 0.3, true, 6 },          { 0, 10, 1, 5, -0.3, true, 4 },
        { 0, 10, 0, 5, 0.3, true, 5 },          { 0, 100, 0.1, 50, 1, false, 52 },
        { 0, 100, 0.1, 50, 0.01, false, 50.1 }, { 0, 100, 0.1, 50, -0.01, false, 49.9 },
        { 0, 100, 0, 99, 1, false, 100 },       { 0, 100, 0.1, 100, 1, false, 100 },
        { 0, 100, 5, 50, 0.5, false, 55 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (rangeOf (c.minimum, c.maximum, c.interval).wheelTarget (c.value, c.amount, c.dial), c.expected, 1.0e-9)
            << c.minimum << ".." << c.maximum << " step " << c.interval << " at " << c.value << " amount " << c.amount;
}

TEST (SliderRange, velocityStepGrowsWithSpeedUpToItsLimit)
{
    EXPECT_EQ (SliderRange::velocityStep (0, 180), 0.0);
    EXPECT_NEAR (SliderRange::velocityStep (1, 180), 0.0, 1.0e-12);   // the 1-pixel threshold
    EXPECT_NEAR (SliderRange::velocityStep (-1000, 100), -0.2, 1.0e-12); // limited to 200 px: half a sine

    const auto slow = SliderRange::velocityStep (20, 180);
    const auto fast = SliderRange::velocityStep (120, 180);
    EXPECT_GT (slow, 0.0);
    EXPECT_GT (fast, slow);
    EXPECT_NEAR (SliderRange::velocityStep (-20, 180), -slow, 1.0e-15);
    EXPECT_NEAR (SliderRange::velocityStep (1.0e9, 400), 0.2, 1.0e-12);
}

TEST (SliderRange, proportionsMapLinearly)
{
    const auto range = rangeOf (-20, 20, 0);
    // On -20..20, 10 lies 30 of 40 units above the minimum, giving 0.75; 0.25 of 40 is 10 above
    // -20, giving -10.
    EXPECT_DOUBLE_EQ (range.valueToProportionOfLength (10), 0.75);
    EXPECT_DOUBLE_EQ (range.proportionOfLengthToValue (0.25), -10);
    EXPECT_DOUBLE_EQ (range.proportionOfLengthToValue (range.valueToProportionOfLength (3.3)), 3.3);
}

} // namespace
} // namespace zan
