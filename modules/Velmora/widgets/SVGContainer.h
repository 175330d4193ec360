#pragma once

#include "Velmora/skin/Styled.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zan
{

/** A placeholder in the skin: a rectangle of the drawing where the skin's owner puts components
    of its own, with two colours for them from the style text ("color", "background-color").
    It draws nothing. Attached components are children of the container's parent, not of the
    container, and are never owned: on every layout they take the container's transform and
    bounds, so they cover its place in the drawing at any scale.

    Message thread only. */
class SVGContainer : public juce::Component,
                     public Styled
{
public:
    explicit SVGContainer (const juce::String& name);
    ~SVGContainer() override;

    /** Gives every non-null attached component this container's transform and bounds. [message] */
    void resized() override;

    /** Components the owner placed here, not owned; the owner calls resized after adding. */
    juce::Array<juce::Component*> attachedComponents;

    /** Set by "color" and "background-color"; transparent black until styled. Read by the owner. */
    juce::Colour colour, backgroundColour;

private:
    StyleMap style {
        { styleKeyText (StyleKey::containerColor), colourStyle (colour) },
        { styleKeyText (StyleKey::backgroundColor), colourStyle (backgroundColour) },
    };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVGContainer)
};

} // namespace zan
