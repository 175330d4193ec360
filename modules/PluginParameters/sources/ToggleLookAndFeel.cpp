/*
 * Draws a toggle button as a rounded tick box followed by its text, and widens a button to fit
 * that text. The member overrides only forward to the static helpers, handing over this look's own
 * font source and fontHeight, so another look can draw the same toggle with its own fonts.
 * drawToggle lays out the box and the text and draws the box through whichever look it is given.
 * drawRoundedTickBox draws in a 9 x 9 unit square that is scaled onto the box it is given.
 */
#include "ToggleLookAndFeel.h"

#include "LayoutRounding.h"


namespace PluginParameters
{

// These defaults are what findColour returns in drawToggle and drawRoundedTickBox unless a button
// sets its own colours.
ToggleLookAndFeel::ToggleLookAndFeel()
{
    setColour (juce::ToggleButton::textColourId, juce::Colour (0xffffffff));
    setColour (juce::ToggleButton::tickColourId, juce::Colour (0xfff5f5f5));
    setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xff808080));
}

void ToggleLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown)
{
    drawToggle (*this, uiFonts, g, button, fontHeight, isMouseOver, isButtonDown);
}

void ToggleLookAndFeel::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    fitToggleWidthToText (uiFonts, button);
}

void ToggleLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                     bool ticked, bool isEnabled, bool /*isMouseOver*/, bool isButtonDown)
{
    drawRoundedTickBox (g, component, x, y, w, h, ticked, isEnabled, isButtonDown);
}

void ToggleLookAndFeel::drawToggle (juce::LookAndFeel& lookAndFeel, tessaroon::UiFonts& fonts, juce::Graphics& g,
                                    juce::ToggleButton& button, float fontHeight, bool isMouseOver, bool isButtonDown)
{
    // The UI face is looked up here, at paint time: building the dialog loads no font.
    const auto font = fonts.make (fontHeight);
    const int w = button.getWidth();
    const int h = button.getHeight();

    // A layer, so that the half opacity holds for every colour set below.
    const bool disabled = ! button.isEnabled();

    if (disabled)
        g.beginTransparencyLayer (0.5f);

    // k caps both side insets at about 0.7 of the font height: with a font height of 14, k is
    // nearest (9.8).
    const int k = nearest (font.getHeight() * 0.7);
    // Half the shorter side; an edge connected to a neighbour gets a quarter instead. For a 100 x
    // 24 button, corner is 12, so left is min (k, 8), or min (k, 5) when the button is connected
    // on the left.
    const int corner = std::min (w, h) / 2;
    const int left = std::min (k, 2 + corner / (button.isConnectedOnLeft() ? 4 : 2));
    const int right = std::min (k, 2 + corner / (button.isConnectedOnRight() ? 4 : 2));
    // The box side comes from fontHeight, not from the height of the made font, and the box is
    // centred vertically.
    const float tick = fontHeight * 1.1f;

    // Called through lookAndFeel rather than the static helper, so a look that overrides
    // drawTickBox draws its own box here.
    lookAndFeel.drawTickBox (g, button, static_cast<float> (left), (static_cast<float> (h) - tick) * 0.5f, tick, tick,
                             button.getToggleState(), button.isEnabled(), isMouseOver, isButtonDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (font);

    // The text starts after the box plus a gap of half a font height. Its vertical inset is 30% of
    // the height, at most 4 pixels, and it may wrap onto two lines.
    const int textX = left + nearest (tick + fontHeight * 0.5f);
    const int textY = std::min (4, nearest (h * 0.3));
    g.drawFittedText (button.getButtonText(), textX, textY, w - (textX + right), h - 2 * textY,
                      juce::Justification::centred, 2);

    // Closes the layer opened above; the two calls must stay paired.
    if (disabled)
        g.endTransparencyLayer();
}

// Width is the text width in a font of min (15, 0.8 h), plus min (24, h), plus 8. For h = 20 that
// is a 15-point font and text width + 28. The height is kept.
void ToggleLookAndFeel::fitToggleWidthToText (tessaroon::UiFonts& fonts, juce::ToggleButton& button)
{
    const int h = button.getHeight();
    const auto font = fonts.make (std::min (15.0f, static_cast<float> (h) * 0.8f));
    const int width = font.getStringWidth (button.getButtonText()) + std::min (24, h) + 8;
    button.setSize (width, h);
}

void ToggleLookAndFeel::drawRoundedTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                            float h, bool ticked, bool isEnabled, bool isButtonDown)
{
    // Unit coordinates 0 to 9 map onto x to x + w. The box fills units 0 to 6 across and 2 to 8
    // down.
    const auto toBox = juce::AffineTransform::scale (w / 9.0f, h / 9.0f).translated (x, y);

    juce::Path box;
    box.addRoundedRectangle (0.0f, 2.0f, 6.0f, 6.0f, 1.0f);

    // Line widths are in the unit square's measure too, so they scale with the box.
    g.setColour (juce::Colour (0xffd3d3d3).withAlpha (isEnabled && isButtonDown ? 0.3f : 0.1f));
    // The fill is stronger while an enabled button is held down (alpha 0.3 against 0.1).
    g.fillPath (box, toBox);
    g.setColour (juce::Colour (0xff808080).withAlpha (0.6f));
    g.strokePath (box, juce::PathStrokeType (0.9f), toBox);

    if (! ticked)
        return;

    // The tick dips to (3, 6) and rises to (6, 0), which is above the box's top edge at 2, so it
    // pokes out of the box.
    juce::Path tickMark;
    tickMark.startNewSubPath (1.5f, 3.0f);
    tickMark.lineTo (3.0f, 6.0f);
    tickMark.lineTo (6.0f, 0.0f);

    // The component's findColour lets colours set on a single button override the look's defaults.
    g.setColour (component.findColour (isEnabled ? juce::ToggleButton::tickColourId
                                                 : juce::ToggleButton::tickDisabledColourId));
    g.strokePath (tickMark, juce::PathStrokeType (2.5f), toBox);
}

} // namespace PluginParameters
