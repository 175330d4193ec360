#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Drawings that the plug-in's look-and-feels share: both draw text buttons, pop-up menu items,
    combo boxes and menu bars alike and differ only in fonts, indents and colours, which the
    callers pass in. All of them run on the message thread, inside a component's paint.
*/
namespace tessaroon
{

/** A rounded box with a soft vertical gradient and a thin dark outline; a corner is rounded only
    where neither of its two sides is flat. Draws nothing when the box is hardly wider or higher
    than its outline. [message] */
void drawGlossyShape (juce::Graphics& g, float x, float y, float width, float height, float maxCornerSize,
                      juce::Colour baseColour, float strokeWidth,
                      bool flatOnLeft, bool flatOnRight, bool flatOnTop, bool flatOnBottom);

/** A menu bar as one flat glossy strip in its menu background colour, a little desaturated;
    a disabled bar is filled plainly. [message] */
void drawGlossyMenuBarBackground (juce::Graphics& g, int width, int height, juce::MenuBarComponent& menuBar);

/** A flat combo box: its background, a 1-pixel frame (the button colour while it has keyboard
    focus, else the outline colour) and two arrow triangles, faded when disabled. [message] */
void drawFlatComboBox (juce::Graphics& g, int width, int height,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box);

/** Draws a text button's text in the given font and colour, centred on up to two lines between
    indents that grow with the corner size and are capped at capRatio x the font height. Nothing
    is drawn when the indents leave no width. [message] */
void drawIndentedButtonText (juce::Graphics& g, juce::TextButton& button, const juce::Font& font,
                             juce::Colour colour, float capRatio);

/** One pop-up menu item as JUCE describes it, minus the tick and the icon, which these looks do
    not draw. */
struct PlainMenuItem
{
    bool isSeparator = false;
    bool isActive = true;
    bool isHighlighted = false;
    bool hasSubMenu = false;
    juce::String text;
    juce::String shortcutKeyText;
    const juce::Colour* textColour = nullptr;
};

/** How a look lays out a menu item's text. */
struct MenuItemLayout
{
    juce::Font menuFont;          ///< the look's pop-up menu font
    bool fitFontToItem = false;   ///< lower the font to the item height / 1.3 when it is higher
    int leftGap = 0;              ///< pixels kept free left of the text
    int rightGap = 0;             ///< pixels kept free right of the text
};

/** Draws a menu item with the colours of the given look-and-feel: a separator as a dark and a
    light line, an item as its text (highlighted: on the highlight colour; inactive: faded), a
    sub-menu arrow at the right and the shortcut text right-aligned. [message] */
void drawPlainMenuItem (juce::LookAndFeel& look, juce::Graphics& g, const juce::Rectangle<int>& area,
                        const PlainMenuItem& item, const MenuItemLayout& layout);

} // namespace tessaroon
