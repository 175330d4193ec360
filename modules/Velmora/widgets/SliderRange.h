#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zan
{

/**
    The value arithmetic of a skinned slider or dial: its range, the grid the value snaps to,
    the number of decimals its text shows, and the conversions between value, proportion of
    the slider's length and text. A plain value type, used on the message thread.
*/
class SliderRange
{
public:
    /** Takes a new range. Returns false, changing nothing, when the three equal the current
        ones or any of them is not finite. The decimals follow the interval: 1 gives 0, 0.1
        gives 1, 0.25 gives 2; an interval of 0, or one too small to show, keeps 7. */
    bool set (double newMinimum, double newMaximum, double newInterval);

    /** Moves a value onto the interval's grid, then into minimum..maximum (to the minimum
        when the range is empty). */
    double constrain (double value) const noexcept;

    /** Where a value lies between minimum (0) and maximum (1); not limited. */
    double valueToProportionOfLength (double value) const noexcept;

    /** The value at a proportion of the slider's length; not limited. */
    double proportionOfLengthToValue (double proportion) const noexcept;

    /** Whether the range holds more than one value, so presses and wheel steps act. */
    bool isNonEmpty() const noexcept { return maximum > minimum; }

    /** The value written with the range's decimals (an integer when there are none),
        followed by the suffix. */
    juce::String textFromValue (double value, const juce::String& suffix) const;

    /** Reads a typed value: leading blanks and "+" signs dropped, then the longest leading
        run of digits, ".", "," and "-" read as a number. Nothing when that run holds no digit
        (letters alone are no value, not 0). */
    static std::optional<double> valueFromText (const juce::String& text);

    /** The value one wheel step moves to from the current value, by at least one interval:
        a dial moves by interval x amount, a slider by 2 % of its range per unit of amount
        (limited to the range). Returns the value itself when the step is 0. */
    double wheelTarget (double value, double amount, bool isDial) const noexcept;

    /** The proportion of the length one velocity-mode drag step adds for a mouse movement
        in pixels (the sign of the movement; 0 for no movement). Faster movements step more,
        up to 0.4 at the speed limit, max (200, regionSize) pixels. */
    static double velocityStep (double movement, int regionSize) noexcept;

    /** Decimals shown for an interval (7 for 0 and for intervals below 5e-8). */
    static int decimalPlacesFor (double interval) noexcept;

    double getMinimum() const noexcept { return minimum; }
    double getMaximum() const noexcept { return maximum; }
    double getInterval() const noexcept { return interval; }
    int getNumDecimalPlaces() const noexcept { return numDecimalPlaces; }

private:
    double minimum = 0.0;
    double maximum = 10.0;
    double interval = 0.0;
    int numDecimalPlaces = 7;
};

} // namespace zan
