/*
 * A minimal look-and-feel with black buttons and menus and white or grey text. Buttons are a
 * filled box with a 1-pixel frame. Menu items, combo boxes and the menu bar are handed to the
 * shared LookDrawing routines with this look's font and gaps. Fonts come from uiFonts at
 * fontHeight, and pop-up item sizes scale with fontHeight against a base of 15.
 */
#include "look/MinimalFeel.h"

#include "look/LookDrawing.h"

namespace tessaroon
{

MinimalFeel::MinimalFeel()
{
    // These colours are set on the look, so components that use it find them through findColour.
    // Button text is white when on or hovered and grey when off.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff000000u));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffffffffu));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff555555u));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffffu));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff000000u));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff000000u));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffffu));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffa4a4a4u));
}

MinimalFeel::~MinimalFeel() = default;

void MinimalFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                        bool isMouseOver, bool isButtonDown)
{
    g.fillAll (backgroundColour);

    // The frame takes the text colour: the on colour while hovered or pressed, else the off
    // colour. A disabled button draws it at half alpha.
    const auto frameId = isMouseOver || isButtonDown ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    g.setColour (button.findColour (frameId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.drawRect (button.getLocalBounds(), 1);
}

juce::Font MinimalFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The font shrinks with small buttons: for example, a button 20 high gets 12, and it never
    // exceeds fontHeight.
    return uiFonts.make (juce::jmin ((float) buttonHeight * 0.6f, fontHeight));
}

void MinimalFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool isButtonDown)
{
    auto colour = button.findColour (isMouseOver || isButtonDown ? juce::TextButton::textColourOnId
                                                                 : juce::TextButton::textColourOffId);

    // Hovering without pressing dims the on colour to 80 % alpha, so a press reads stronger than a
    // hover. A disabled button then halves the alpha again.
    if (isMouseOver && ! isButtonDown)
        colour = colour.withMultipliedAlpha (0.8f);

    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    // The text indents are capped at 0.6 of the font height.
    drawIndentedButtonText (g, button, uiFonts.make (fontHeight), colour, 0.6f);
}

void MinimalFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (0, 0, width, height);
    // The frame uses a fixed colour, not one of the look's colour ids.
    g.setColour (juce::Colour (0xffd3d3d3u));
    g.drawRect (0, 0, width, height, 1);
}

void MinimalFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     bool isSeparator, bool isActive, bool isHighlighted, bool, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable*, const juce::Colour* textColour)
{
    // The tick flag and the icon are dropped. The layout is the unfitted menu font with 10-pixel
    // gaps on each side.
    drawPlainMenuItem (*this, g, area,
                       { isSeparator, isActive, isHighlighted, hasSubMenu, text, shortcutKeyText, textColour },
                       { getPopupMenuFont(), false, 10, 10 });
}

juce::Font MinimalFeel::getPopupMenuFont()
{
    return uiFonts.make (fontHeight);
}

void MinimalFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                             int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        // A separator is half the standard item height high, or 10 when none is given, scaled by
        // fontHeight over 15. For example, a standard height of 24 at fontHeight 15 gives a size
        // of 50 by 12.
        const auto unscaledHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        idealWidth = juce::roundToInt (50.0f * fontHeight / 15.0f);
        idealHeight = juce::roundToInt ((float) unscaledHeight * fontHeight / 15.0f);
        return;
    }

    // A text item is twice the font height high and its text width plus 10 pixels wide.
    idealHeight = juce::roundToInt (2.0f * fontHeight);
    idealWidth = getPopupMenuFont().getStringWidth (text) + 10;
}

void MinimalFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool,
                                         juce::MenuBarComponent& menuBar)
{
    // The highlight flag is ignored; the strip looks the same either way.
    drawGlossyMenuBarBackground (g, width, height, menuBar);
}

void MinimalFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // The button-down flag is ignored; only focus and the enabled state change the box.
    drawFlatComboBox (g, width, height, buttonX, buttonY, buttonW, buttonH, box);
}

} // namespace tessaroon
