/*
 * Reads a typed slider value, keeping the current value when the text holds no digit instead of
 * taking it as zero.
 */
#include "engine/settings/TypedValueSlider.h"

namespace tessaroon
{

TypedValueSlider::TypedValueSlider (const juce::String& componentName) : juce::Slider (componentName)
{
}

double TypedValueSlider::getValueFromText (const juce::String& text)
{
    auto t = text.trim();
    const auto suffix = getTextValueSuffix();

    if (suffix.isNotEmpty() && t.endsWith (suffix))
        t = t.dropLastCharacters (suffix.length()).trimEnd();

    while (t.startsWithChar ('+'))
        t = t.substring (1).trimStart();

    const auto number = t.initialSectionContainingOnly ("0123456789.,-");

    // Text such as "-" or the suffix alone has no digit and keeps the value; "+3.5 dB" with suffix
    // " dB" gives 3.5.
    if (! number.containsAnyOf ("0123456789"))
        return getValue();

    return number.getDoubleValue();
}

} // namespace tessaroon
