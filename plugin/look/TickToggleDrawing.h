#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The drawings of a toggle shown as a small rounded tick box followed by its text, sized from a
    font height that the caller's look-and-feel owns. The dialog's "Don't show again" toggle and
    the standalone program's audio settings draw their toggles this way; their look-and-feels
    forward drawToggleButton, changeToggleButtonWidthToFitText and drawTickBox here.
    Message thread only, inside a component's paint or layout.
*/
namespace tessaroon
{

/** The tick box (through look.drawTickBox, so an override of it applies) and then the text, both
    in a font of fontHeight; everything at half opacity when the button is disabled. [message] */
void drawTickBoxToggle (juce::LookAndFeel& look, juce::Graphics& g, juce::ToggleButton& button, float fontHeight,
                        bool isMouseOver, bool isButtonDown);

/** Widens the toggle to its text in a font of min(15, 0.8 x its height) plus room for the box. [message] */
void fitTickBoxToggleToText (juce::ToggleButton& button);

/** A 6 x 6 rounded box in a 9 x 9 unit square scaled to (x, y, w, h), faintly filled (more while
    pressed), with a tick in the component's tick colour (its disabled tick colour when disabled)
    when ticked. [message] */
void drawRoundedTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                         bool ticked, bool isEnabled, bool isButtonDown);

} // namespace tessaroon
