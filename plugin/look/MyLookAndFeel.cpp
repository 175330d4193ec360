/*
 * Implements the look declared in MyLookAndFeel.h. The constructor sets the widget colours once.
 * Every drawing and font call then makes its font from uiFonts at the current fontHeight, so a new
 * fontHeight shows at the next paint or layout. Text buttons and toggles draw their own text. The
 * menu bar, combo box and popup-menu items hand their shapes to the helpers in LookDrawing.h.
 * Labels keep their own face unless it is the plain default sans, which becomes the UI face.
 */
#include "look/MyLookAndFeel.h"

#include "look/LookDrawing.h"

#include <algorithm>

namespace tessaroon
{

namespace
{
    // Frame colours used by drawToggleButton: the on colour also fills the box at alpha 0.2, while
    // the off colour only frames it.
    const juce::Colour toggleOnColour { 0xffeded88u };
    const juce::Colour toggleOffColour { 0xff555555u };
}

MyLookAndFeel::MyLookAndFeel()
{
    // Both button colour ids get the same value, so a text button's face never changes with its
    // toggle state; only the text colour chosen in drawButtonText does.
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xffeeeeffu));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffeeeeffu));
    setColour (juce::ToggleButton::textColourId, juce::Colour (0xffffffffu));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff778899u));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xffd3d3d3u));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffd3d3d3u));
    setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xffd3d3d3u));
    setColour (juce::Label::textColourId, juce::Colour (0xffc9c9c9u));
}

MyLookAndFeel::~MyLookAndFeel() = default;

void MyLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Picks the on or off text colour by toggle state and halves its alpha when the button is
    // disabled; the hover and press flags are ignored, so the text does not react to the mouse.
    const auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                   : juce::TextButton::textColourOffId)
                            .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
    drawIndentedButtonText (g, button, uiFonts.make (fontHeight), colour, 0.7f);
}

void MyLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto bounds = button.getLocalBounds();

    // An on toggle gets a 1-pixel frame plus a 20% fill of the same colour; an off toggle gets
    // only the frame, so the background shows through.
    if (button.getToggleState())
    {
        g.setColour (toggleOnColour);
        g.drawRect (bounds, 1);
        g.setColour (toggleOnColour.withAlpha (0.2f));
        g.fillRect (bounds);
    }
    else
    {
        g.setColour (toggleOffColour);
        g.drawRect (bounds, 1);
    }

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (uiFonts.make (fontHeight));

    // Set after the colour and the font, so the text of a disabled toggle is drawn at half its
    // colour's alpha.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // A toggle narrower than its indents (a page laid out in a tiny window) has no text area.
    g.drawFittedText (button.getButtonText(), 4, 0, std::max (0, button.getWidth() - 12), button.getHeight(),
                      juce::Justification::centred, 10);
}

// Width is the text width in the current font plus min(24, height) plus 8, and the height is kept;
// text 60 px wide on a 20 px toggle gives 60 + 20 + 8 = 88.
void MyLookAndFeel::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const int height = button.getHeight();
    button.setSize (uiFonts.make (fontHeight).getStringWidth (button.getButtonText()) + juce::jmin (24, height) + 8,
                    height);
}

void MyLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

void MyLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                       bool isSeparator, bool isActive, bool isHighlighted, bool, bool hasSubMenu,
                                       const juce::String& text, const juce::String& shortcutKeyText,
                                       const juce::Drawable*, const juce::Colour* textColour)
{
    // Passes everything to drawPlainMenuItem except the tick flag and the icon, which this look
    // never draws; the text uses getPopupMenuFont, so fontHeight applies here too.
    drawPlainMenuItem (*this, g, area,
                       { isSeparator, isActive, isHighlighted, hasSubMenu, text, shortcutKeyText, textColour },
                       { getPopupMenuFont(), true, 5, 3 });
}

juce::Font MyLookAndFeel::getPopupMenuFont()
{
    return uiFonts.make (fontHeight);
}

void MyLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight)
{
    // Separators are 50 wide and half the standard item height, or 10 high when the menu gives no
    // standard height (0 or less).
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    // With a standard height the font shrinks so that 1.3 times it fits: a standard height of 13
    // allows at most 10 px text.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    // Without a standard height the item is 1.3 times the font height: fontHeight 13 gives
    // roundToInt (16.9) = 17.
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.3f);
    // Narrower than JUCE's own (which adds twice the height): there is no tick column to make room for.
    idealWidth = font.getStringWidth (text) - idealHeight + 3;
}

void MyLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool,
                                           juce::MenuBarComponent& menuBar)
{
    // The mouse-over flag is dropped; the helper draws the bar the same either way.
    drawGlossyMenuBarBackground (g, width, height, menuBar);
}

void MyLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                  int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // The button-down flag is not passed on, so a pressed box looks like a released one.
    drawFlatComboBox (g, width, height, buttonX, buttonY, buttonW, buttonH, box);
}

juce::Font MyLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    // Combo box text uses the plain fontHeight, unlike labels, which get 1.1 times it.
    return uiFonts.make (fontHeight);
}

juce::Font MyLookAndFeel::getLabelFont (juce::Label& label)
{
    // Labels are 10% larger than the other text here: fontHeight 13 gives 14.3 px.
    const auto height = fontHeight * 1.1f;
    const auto& font = label.getFont();

    // A face loaded from memory is never found by name, so the UI face is put in place of
    // JUCE's default sans here rather than by typeface name.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName() && font.getStyleFlags() == juce::Font::plain)
        return uiFonts.make (height);

    // Any other face, or a styled default sans such as bold or italic, is kept and only resized.
    return font.withHeight (height);
}

} // namespace tessaroon
