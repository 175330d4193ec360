#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessaroon::test
{

/** A mouse press on view and its release with no drag between, as the view receives them. */
inline void pressWithoutDrag (juce::Component& view)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, juce::MouseInputSource::defaultPressure,
                                  juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                  juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &view, &view, now,
                                  {}, now, 1, false);
    view.mouseDown (event);
    view.mouseUp (event);
}

} // namespace tessaroon::test
