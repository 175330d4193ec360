/*
 * Computes a slider's value arithmetic. set stores a range and works out its decimal count from
 * the interval. constrain snaps a value to the grid and clamps it, and the two proportion
 * conversions map linearly between minimum and maximum. The wheel, velocity and text helpers build
 * on these.
 */
#include "Velmora/widgets/SliderRange.h"

#include <cmath>

namespace zan
{

bool SliderRange::set (double newMinimum, double newMaximum, double newInterval)
{
    if (! (std::isfinite (newMinimum) && std::isfinite (newMaximum) && std::isfinite (newInterval)))
        return false;

    if (newMinimum == minimum && newMaximum == maximum && newInterval == interval)
        return false;

    minimum = newMinimum;
    maximum = newMaximum;
    interval = newInterval;
    numDecimalPlaces = decimalPlacesFor (interval);
    return true;
}

int SliderRange::decimalPlacesFor (double interval) noexcept
{
    constexpr int maxDecimals = 7;
    // Scales the interval to the seventh decimal and rounds it: 0.25 gives 2500000 and 0.1 gives
    // 1000000.
    const auto scaled = std::round (std::abs (interval) * 1.0e7);

    // Below 5e-8 the scaled interval is 0, which every power of ten divides: keep all decimals.
    if (scaled == 0.0)
        return maxDecimals;

    // An interval that large is a whole number at this scale; this also keeps the count in 64 bits.
    if (scaled >= 9.0e18)
        return 0;

    auto n = (juce::int64) scaled;
    int decimals = maxDecimals;

    // Each trailing zero removes one decimal. 2500000 loses five zeros, leaving 25 and 2 decimals;
    // 1000000 loses six, leaving 1 decimal.
    while (decimals > 0 && n % 10 == 0)
    {
        n /= 10;
        --decimals;
    }

    return decimals;
}

double SliderRange::constrain (double value) const noexcept
{
    // Rounds to the nearest grid step counted from minimum. With minimum 0 and interval 0.25, the
    // value 0.6 gives floor (2.4 + 0.5) = 2 steps, so 0.5.
    if (interval > 0.0)
        value = minimum + interval * std::floor ((value - minimum) / interval + 0.5);

    // An empty or inverted range gives minimum whatever the value.
    if (value <= minimum || maximum <= minimum)
        return minimum;

    return value >= maximum ? maximum : value;
}

double SliderRange::valueToProportionOfLength (double value) const noexcept
{
    return (value - minimum) / (maximum - minimum);
}

double SliderRange::proportionOfLengthToValue (double proportion) const noexcept
{
    return minimum + (maximum - minimum) * proportion;
}

double SliderRange::wheelTarget (double value, double amount, bool isDial) const noexcept
{
    // A slider's step is taken in proportion and clamped to 0..1 before converting back, so it
    // shrinks at the ends. With range 0..10, value 5 and amount 1, the proportion goes from 0.5 to
    // 0.52, so delta = 5.2 - 5 = 0.2.
    const auto delta = isDial
        ? interval * amount
        : proportionOfLengthToValue (juce::jlimit (0.0, 1.0, valueToProportionOfLength (value) + amount * 0.02)) - value;

    if (delta == 0.0 || ! std::isfinite (delta))
        return value;

    // A delta smaller than one interval is widened to one interval, keeping its sign. With
    // interval 1, the 0.2 above becomes 1, so the target is 6.
    return value + std::copysign (std::max (interval, std::abs (delta)), delta);
}

double SliderRange::velocityStep (double movement, int regionSize) noexcept
{
    const auto maxSpeed = (double) std::max (200, regionSize);
    const auto speed = std::min (std::abs (movement), maxSpeed);

    if (speed == 0.0)
        return 0.0;

    // The sine's argument runs from 1.5π (step 0) to 2π (step 0.2). A speed of 1 pixel gives 0;
    // with a cap of 200, a speed of 101 already reaches 0.2.
    const auto step = 0.2 * (1.0 + std::sin (juce::MathConstants<double>::pi
                                             * (1.5 + std::min (0.5, std::max (0.0, speed - 1.0) / maxSpeed))));
    return std::copysign (step, movement);
}

juce::String SliderRange::textFromValue (double value, const juce::String& suffix) const
{
    if (numDecimalPlaces > 0)
        return juce::String (value, numDecimalPlaces) + suffix;

    const auto rounded = std::round (value);
    constexpr double int64Limit = 9.0e18;

    // Integers that fit in int64 are written with no decimal point; larger ones are written as a
    // double with no decimals.
    if (std::abs (rounded) < int64Limit)
        return juce::String ((juce::int64) rounded) + suffix;

    return juce::String (rounded, 0) + suffix;
}

std::optional<double> SliderRange::valueFromText (const juce::String& text)
{
    auto rest = text.trimStart();

    // Repeated pluses, with blanks between them, are all skipped, so " + +3" reads as 3.
    while (rest.startsWithChar ('+'))
        rest = rest.substring (1).trimStart();

    const auto number = rest.initialSectionContainingOnly ("0123456789.,-");

    if (! number.containsAnyOf ("0123456789"))
        return std::nullopt;

    return number.getDoubleValue();
}

} // namespace zan
