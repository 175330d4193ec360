/*
 * Draws a toggle as a tick box followed by its text, and sizes a toggle to its text, for looks
 * that pass in their own fontHeight. The box goes through the look's drawTickBox, which a look may
 * route to drawRoundedTickBox. All geometry comes from the font height and the button's size, read
 * at each call.
 */
#include "look/TickToggleDrawing.h"

#include <TypefaceRegistry.h>

namespace tessaroon
{

namespace
{
    // Indent from one side: 2 plus a quarter of the corner size on a connected side, or half on a
    // free side, never more than cap. A 40 x 20 button has corner size 10, which gives 7 on a free
    // side and 4 on a connected one.
    int sideIndent (int cap, int cornerSize, bool connected)
    {
        return juce::jmin (cap, 2 + cornerSize / (connected ? 4 : 2));
    }

    void drawToggleParts (juce::LookAndFeel& look, juce::Graphics& g, juce::ToggleButton& button, float fontHeight,
                          bool isMouseOver, bool isButtonDown)
    {
        const int width = button.getWidth();
        const int height = button.getHeight();
        const auto font = makeUiFont (fontHeight);

        // cap is 70% of the font height: a 13 px font gives roundToInt (9.1) = 9.
        const int cap = juce::roundToInt (font.getHeight() * 0.7f);
        const int cornerSize = juce::jmin (width, height) / 2;
        const int left = sideIndent (cap, cornerSize, button.isConnectedOnLeft());
        const int right = sideIndent (cap, cornerSize, button.isConnectedOnRight());

        const auto boxSize = fontHeight * 1.1f;
        look.drawTickBox (g, button, (float) left, ((float) height - boxSize) * 0.5f, boxSize, boxSize,
                          button.getToggleState(), button.isEnabled(), isMouseOver, isButtonDown);

        // The text starts past the box plus half a font height of gap: fontHeight 13 gives left +
        // roundToInt (14.3 + 6.5) = left + 21.
        const int textX = left + juce::roundToInt (boxSize + fontHeight * 0.5f);
        // The vertical inset is 4 px, or 30% of the height when that rounds lower (11 px gives 3);
        // the text area loses it at both top and bottom.
        const int textY = juce::jmin (4, juce::roundToInt ((float) height * 0.3f));
        g.setColour (button.findColour (juce::ToggleButton::textColourId));
        g.setFont (font);
        g.drawFittedText (button.getButtonText(), textX, textY, width - (textX + right), height - 2 * textY,
                          juce::Justification::centred, 2);
    }
}

void drawTickBoxToggle (juce::LookAndFeel& look, juce::Graphics& g, juce::ToggleButton& button, float fontHeight,
                        bool isMouseOver, bool isButtonDown)
{
    if (button.isEnabled())
    {
        drawToggleParts (look, g, button, fontHeight, isMouseOver, isButtonDown);
        return;
    }

    // One layer, so the box and the text fade together rather than each colour on its own.
    g.beginTransparencyLayer (0.5f);
    drawToggleParts (look, g, button, fontHeight, isMouseOver, isButtonDown);
    g.endTransparencyLayer();
}

void fitTickBoxToggleToText (juce::ToggleButton& button)
{
    const int height = button.getHeight();
    // Measured in min(15, 0.8 x height), not the caller's fontHeight: a 20 px toggle measures its
    // text at 15 px.
    const auto font = makeUiFont (juce::jmin (15.0f, (float) height * 0.8f));
    button.setSize (font.getStringWidth (button.getButtonText()) + juce::jmin (24, height) + 8, height);
}

void drawRoundedTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                         bool ticked, bool isEnabled, bool isButtonDown)
{
    // Shapes are laid out in a 9 x 9 unit square scaled onto the given area; the box sits at (0,
    // 2), and the tick rises to y = 0, above the box.
    const auto toBox = juce::AffineTransform::scale (w / 9.0f, h / 9.0f).translated (x, y);

    juce::Path box;
    box.addRoundedRectangle (0.0f, 2.0f, 6.0f, 6.0f, 1.0f);

    // The fill is stronger only while the button is both enabled and pressed.
    g.setColour (juce::Colour (0xffd3d3d3u).withAlpha (isEnabled && isButtonDown ? 0.3f : 0.1f));
    g.fillPath (box, toBox);
    g.setColour (juce::Colour (0xff808080u).withAlpha (0.6f));
    g.strokePath (box, juce::PathStrokeType (0.9f), toBox);

    if (! ticked)
        return;

    juce::Path tick;
    tick.startNewSubPath (1.5f, 3.0f);
    tick.lineTo (3.0f, 6.0f);
    tick.lineTo (6.0f, 0.0f);

    g.setColour (component.findColour (isEnabled ? juce::ToggleButton::tickColourId
                                                 : juce::ToggleButton::tickDisabledColourId));
    g.strokePath (tick, juce::PathStrokeType (2.5f), toBox);
}

} // namespace tessaroon
