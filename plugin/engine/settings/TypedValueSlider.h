#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessaroon
{

/**
    A slider whose text box takes a typed value only when the text holds a number: text without
    one leaves the value as it was, and the box shows the value text again. (JUCE's own reading
    takes such text as 0.) Message thread only.
*/
class TypedValueSlider : public juce::Slider
{
public:
    explicit TypedValueSlider (const juce::String& componentName);

    /** The number the text starts with (after spaces, a leading "+" and the suffix are
        removed), or the current value when it starts with none. */
    double getValueFromText (const juce::String& text) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TypedValueSlider)
};

} // namespace tessaroon
