/*
 * Shared paint routines for the plug-in's look-and-feels: a glossy rounded shape (also used for
 * the menu bar), a flat combo box, indented button text and a plain pop-up menu item. Each routine
 * takes its colours, fonts and gaps from its caller or the component. Each sets the Graphics
 * colour and font itself and keeps no state between calls.
 */
#include "look/LookDrawing.h"

namespace tessaroon
{

void drawGlossyShape (juce::Graphics& g, float x, float y, float width, float height, float maxCornerSize,
                      juce::Colour baseColour, float strokeWidth,
                      bool flatOnLeft, bool flatOnRight, bool flatOnTop, bool flatOnBottom)
{
    // A box no more than 1.1 outline widths wide or high would be all outline, so it is skipped.
    // For example, a stroke of 0.4 needs more than 0.44 pixels.
    if (width <= strokeWidth * 1.1f || height <= strokeWidth * 1.1f)
        return;

    // The corner size is capped at half the width and half the height. For example, a box 20 wide
    // and 8 high with a maximum of 6 gets corners of 4.
    const auto cornerSize = juce::jmin (maxCornerSize, width * 0.5f, height * 0.5f);

    juce::Path outline;
    // The corner flags go in the order top-left, top-right, bottom-left, bottom-right. Each is
    // curved only when neither of its two sides is flat.
    outline.addRoundedRectangle (x, y, width, height, cornerSize, cornerSize,
                                 ! (flatOnLeft || flatOnTop), ! (flatOnRight || flatOnTop),
                                 ! (flatOnLeft || flatOnBottom), ! (flatOnRight || flatOnBottom));

    // The gradient runs from the box's top edge to its bottom edge. The two close stops at 0.5 and
    // 0.51 make a sharp step across the middle.
    juce::ColourGradient gradient (baseColour, 0.0f, y,
                                   baseColour.overlaidWith (juce::Colour (0x070000ffu)), 0.0f, y + height, false);
    gradient.addColour (0.5, baseColour.overlaidWith (juce::Colour (0x33ffffffu)));
    gradient.addColour (0.51, baseColour.overlaidWith (juce::Colour (0x110000ffu)));

    g.setGradientFill (gradient);
    g.fillPath (outline);

    g.setColour (juce::Colour (0x80000000u));
    // The outline is stroked after the fill so it lies on top of the gradient's edge.
    g.strokePath (outline, juce::PathStrokeType (strokeWidth));
}

void drawGlossyMenuBarBackground (juce::Graphics& g, int width, int height, juce::MenuBarComponent& menuBar)
{
    const auto baseColour = menuBar.findColour (juce::PopupMenu::backgroundColourId).withMultipliedSaturation (0.9f);

    // The strip is drawn 4 pixels past each side so the outline of its ends falls outside the bar.
    // With every side flat and a corner size of 0, all corners are square.
    if (menuBar.isEnabled())
        drawGlossyShape (g, -4.0f, 0.0f, (float) width + 8.0f, (float) height, 0.0f, baseColour, 0.4f,
                         true, true, true, true);
    else
        g.fillAll (baseColour);
}

void drawFlatComboBox (juce::Graphics& g, int width, int height,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));

    // Passing false to hasKeyboardFocus counts focus on the box itself only, not on its children.
    const bool focused = box.isEnabled() && box.hasKeyboardFocus (false);
    g.setColour (box.findColour (focused ? juce::ComboBox::buttonColourId : juce::ComboBox::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    const auto x = (float) buttonX;
    const auto y = (float) buttonY;
    const auto w = (float) buttonW;
    const auto h = (float) buttonH;

    juce::Path arrows;
    // Two triangles sit in the button area, one pointing up in the upper half and one pointing
    // down in the lower half. Each spans 40 % of the button's width, and a disabled box draws them
    // at 30 % alpha.
    arrows.addTriangle (x + w * 0.5f, y + h * 0.25f, x + w * 0.7f, y + h * 0.45f, x + w * 0.3f, y + h * 0.45f);
    arrows.addTriangle (x + w * 0.5f, y + h * 0.75f, x + w * 0.7f, y + h * 0.55f, x + w * 0.3f, y + h * 0.55f);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withMultipliedAlpha (box.isEnabled() ? 1.0f : 0.3f));
    g.fillPath (arrows);
}

void drawIndentedButtonText (juce::Graphics& g, juce::TextButton& button, const juce::Font& font,
                             juce::Colour colour, float capRatio)
{
    const int width = button.getWidth();
    const int height = button.getHeight();
    // The vertical indent is 30 % of the height, at most 4 pixels. For example, a button 10 high
    // gets 3.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int cornerSize = juce::jmin (width, height) / 2;
    const int cap = juce::roundToInt (font.getHeight() * capRatio);
    // A side joined to another button keeps a smaller indent. For example, a 60 by 24 button has
    // corner size 12, so a free side gets 2 + 6 = 8 and a joined side gets 2 + 3 = 5, each capped
    // at the cap size.
    const int leftIndent = juce::jmin (cap, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (cap, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = width - leftIndent - rightIndent;

    // When the indents take the whole width there is nowhere to draw the text.
    if (textWidth <= 0)
        return;

    g.setFont (font);
    g.setColour (colour);
    g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, height - yIndent * 2,
                      juce::Justification::centred, 2);
}

namespace
{
    void drawMenuSeparator (juce::Graphics& g, const juce::Rectangle<int>& area)
    {
        auto r = area.reduced (5, 0);
        // This moves r to just above the middle, so the two 1-pixel lines straddle the centre row
        // of the area.
        r.removeFromTop (r.getHeight() / 2 - 1);

        g.setColour (juce::Colour (0x33000000u));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66ffffffu));
        g.fillRect (r.removeFromTop (1));
    }

    void drawSubMenuArrow (juce::Graphics& g, juce::Rectangle<int>& r, const juce::Font& menuFont)
    {
        // The arrow strip, 0.6 of the font ascent wide, is cut off the caller's r (passed by
        // reference), so the item text drawn later cannot overlap it.
        const auto arrowH = 0.6f * menuFont.getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto centreY = (float) r.getCentreY();

        juce::Path arrow;
        // The arrow points right; it is arrowH high and 0.6 of that wide, drawn in the current
        // text colour.
        arrow.addTriangle (x, centreY - arrowH * 0.5f, x, centreY + arrowH * 0.5f, x + arrowH * 0.6f, centreY);
        g.fillPath (arrow);
    }
}

void drawPlainMenuItem (juce::LookAndFeel& look, juce::Graphics& g, const juce::Rectangle<int>& area,
                        const PlainMenuItem& item, const MenuItemLayout& layout)
{
    if (item.isSeparator)
    {
        drawMenuSeparator (g, area);
        return;
    }

    // Everything is drawn one pixel inside the item area.
    auto r = area.reduced (1);

    if (item.isHighlighted)
    {
        g.setColour (look.findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (look.findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (item.textColour != nullptr ? *item.textColour : look.findColour (juce::PopupMenu::textColourId));
    }

    // Opacity is set after the colour so the text, the arrow and the shortcut of an inactive item
    // all fade.
    if (! item.isActive)
        g.setOpacity (0.3f);

    auto font = layout.menuFont;
    // For example, an item 26 pixels high allows a font at most 20 pixels high when fitting is on.
    const auto maxHeight = (float) area.getHeight() / 1.3f;

    if (layout.fitFontToItem && font.getHeight() > maxHeight)
        font.setHeight (maxHeight);

    g.setFont (font);

    // The arrow is sized from the unfitted menu font and taken off r before the gaps are removed.
    if (item.hasSubMenu)
        drawSubMenuArrow (g, r, layout.menuFont);

    // Each gap is capped at the width left, so r never shrinks below zero width.
    r.removeFromLeft (juce::jmin (layout.leftGap, r.getWidth()));
    r.removeFromRight (juce::jmin (layout.rightGap, r.getWidth()));
    g.drawFittedText (item.text, r, juce::Justification::centredLeft, 1);

    if (item.shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        // The shortcut shares r with the item text, drawn right-aligned in a font 0.75 as high and
        // slightly narrowed.
        g.drawText (item.shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

} // namespace tessaroon
