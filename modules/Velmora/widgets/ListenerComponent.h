#pragma once

#include "Velmora/widgets/SVGButton.h"
#include "Velmora/widgets/SVGComboBox.h"
#include "Velmora/widgets/SVGLabel.h"
#include "Velmora/widgets/SVGSlider.h"

namespace zan
{

/** The one receiver of every callback of a skin's widgets: each widget type adds its listener
    interface as a base here, and the skin registers this object with every top-level widget.
    mouseDown has the component's signature, so one override in a derived editor receives both
    its own clicks and those on the bare drawing of its layers.

    Message thread only. */
class ListenerComponent : public SVGComboBox::Listener,
                          public SVGButton::Listener,
                          public SVGSlider::Listener,
                          public SVGLabel::Listener
{
public:
    virtual ~ListenerComponent() = default;

    /** A click on the bare drawing of the root or of a layer. [message] */
    virtual void mouseDown (const juce::MouseEvent& event) = 0;
};

} // namespace zan
