#pragma once

#include <UiFonts.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace PluginParameters
{

/**
    The look of the dialog's "Don't show again" toggle: a small rounded tick box and white text,
    sized from fontHeight. The drawings are also offered as static helpers that take the font
    height as an argument, for other looks that draw the same toggle. [message]
*/
class ToggleLookAndFeel : public juce::LookAndFeel_V1
{
public:
    ToggleLookAndFeel();

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton& button) override;
    void drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown) override;

    /** Draws a toggle (tick box through lookAndFeel's drawTickBox, then its text) with a font of
        fontHeight from fonts, which the calling look keeps; a disabled toggle is drawn at half
        opacity. */
    static void drawToggle (juce::LookAndFeel& lookAndFeel, tessaroon::UiFonts& fonts, juce::Graphics& g,
                            juce::ToggleButton& button, float fontHeight, bool isMouseOver, bool isButtonDown);
    /** Widens the toggle to its text in a font from fonts plus the tick box, keeping its height. */
    static void fitToggleWidthToText (tessaroon::UiFonts& fonts, juce::ToggleButton& button);
    /** The tick box in a 9 x 9 unit square scaled into x, y, w, h; the tick in the component's
        tick colour (its disabled tick colour when disabled). */
    static void drawRoundedTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                    bool ticked, bool isEnabled, bool isButtonDown);

    /** The height of the fonts it draws with; the editor's layout sets 14 x its scale. [message] */
    float fontHeight = 13.0f;

private:
    /** Keeps the UI face loaded from the first paint on, while the look lives. */
    tessaroon::UiFonts uiFonts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleLookAndFeel)
};

} // namespace PluginParameters
