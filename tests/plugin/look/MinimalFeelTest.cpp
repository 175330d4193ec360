/*
 * Checks MinimalFeel against fixed expectations: its colour table compared with LookAndFeel_V3,
 * popup-menu item sizes, text-button fonts and widths, combo-box text placement, and painted
 * pixels of buttons and menus. Expected text widths are measured with makeUiFont through
 * uiFontTextWidth, not hard-coded. Pictures come from the LookPictures helpers, and keepPicture
 * saves them when a folder is configured. Each test makes its own look. The text-button test
 * changes fontHeight and resets it to 13 at the end of every case.
 */
#include "LookPictures.h"

#include <look/MinimalFeel.h>

#include <TypefaceRegistry.h>

#include <gtest/gtest.h>

namespace tessaroon
{

using test::pixelIs;

namespace
{
    int uiFontTextWidth (float fontHeight, const juce::String& text)
    {
        // Expected widths are derived from makeUiFont at the given height, so they track the font
        // rather than fixed numbers.
        return makeUiFont (fontHeight).getStringWidth (text);
    }
}

TEST (MinimalFeel, setsItsOwnColoursAndKeepsTheBaseLooksOthers)
{
    // These are colour IDs the look sets itself, each with the exact ARGB value findColour must
    // return.
    const struct { int id; juce::uint32 argb; } cases[] {
        { juce::PopupMenu::backgroundColourId, 0xff000000 },
        { juce::PopupMenu::textColourId, 0xffffffff },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff555555 },
        { juce::PopupMenu::highlightedTextColourId, 0xffffffff },
        { juce::TextButton::buttonColourId, 0xff000000 },
        { juce::TextButton::buttonOnColourId, 0xff000000 },
        { juce::TextButton::textColourOnId, 0xffffffff },
        { juce::TextButton::textColourOffId, 0xffa4a4a4 },
    };
    MinimalFeel look;
    // V3 is the reference for colours MinimalFeel must leave untouched.
    juce::LookAndFeel_V3 base;

    for (const auto& c : cases)
    {
        // The trace prints the ID in hex, so a failing case names its colour ID.
        SCOPED_TRACE (juce::String::toHexString (c.id).toStdString());
        EXPECT_EQ (look.findColour (c.id).getARGB(), c.argb);
    }

    // Each of these IDs must give exactly the same colour as V3.
    for (const int id : { (int) juce::ToggleButton::textColourId, (int) juce::Label::textColourId, (int) juce::ComboBox::outlineColourId })
        EXPECT_EQ (look.findColour (id), base.findColour (id)) << juce::String::toHexString (id);
}

TEST (MinimalFeel, idealMenuItemSizesFollowFontHeightOnly)
{
    // Items: the text's width in the fontHeight font + 10. Separators: fixed sizes.
    const struct
    {
        const char* what;
        float fontHeight;
        bool isSeparator;
        int standardHeight;
        // For items, the width is instead compared with the measured text width plus 10.
        int width; // separators only
        int height;
    } cases[] {
        { "item, no standard height", 13.0f, false, 0, 0, 26 },
        { "item, standard height 40", 13.0f, false, 40, 0, 26 },
        { "item, fontHeight 28", 28.0f, false, 0, 0, 56 },
        { "separator, no standard height", 13.0f, true, 0, 43, 9 },
        { "separator, standard height 30", 13.0f, true, 30, 43, 13 },
        { "separator, fontHeight 30", 30.0f, true, 0, 100, 20 },
    };
    const juce::String text ("Delete MidiLearn Channel:3 Note:60");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MinimalFeel look;
        look.fontHeight = c.fontHeight;
        int width = -1, height = -1;
        // Both outputs start at -1, so an output the look never writes fails the check.
        look.getIdealPopupMenuItemSize (text, c.isSeparator, c.standardHeight, width, height);

        // For example, an item at fontHeight 13 must be the width of the text at 13 plus 10, and
        // 26 high even when the standard height is 40.
        EXPECT_EQ (width, c.isSeparator ? c.width : uiFontTextWidth (c.fontHeight, text) + 10);
        EXPECT_EQ (height, c.height);
    }
}

TEST (MinimalFeel, buttonWidthComesFromAFontCappedByTheButtonHeight)
{
    // Heights 26 and 40 both give a 13 font, while height 20 gives 12. The expected width is the
    // text width in that font plus the button height.
    const struct { int buttonHeight; float fontHeight; } cases[] { { 20, 12.0f }, { 26, 13.0f }, { 40, 13.0f } };
    MinimalFeel look;
    juce::TextButton button ("Cancel");
    button.setButtonText ("Cancel");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.buttonHeight);
        EXPECT_FLOAT_EQ (look.getTextButtonFont (button, c.buttonHeight).getHeight(), c.fontHeight);
        // For example, at button height 40 the width is the width of "Cancel" at 13 plus 40.
        EXPECT_EQ (look.getTextButtonWidthToFitText (button, c.buttonHeight), uiFontTextWidth (c.fontHeight, "Cancel") + c.buttonHeight);
    }
}

TEST (MinimalFeel, comboBoxTextKeepsTheBaseLooksFont)
{
    MinimalFeel look;
    // fontHeight is set to 28, yet the expected fonts are 15 and 11.9. This shows combo text
    // ignores fontHeight.
    look.fontHeight = 28.0f;

    // In a 120-wide box, height 24 puts the label's right edge at x 100, and height 14 puts it at
    // x 110.
    const struct { int width, height; juce::Rectangle<int> bounds; float fontHeight; } cases[] {
        { 120, 24, { 1, 1, 99, 22 }, 15.0f },
        { 120, 14, { 1, 1, 109, 12 }, 14 * 0.85f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        juce::ComboBox box;
        box.setSize (c.width, c.height);
        juce::Label label;

        look.positionComboBoxText (box, label);

        EXPECT_EQ (label.getBounds(), c.bounds);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.fontHeight);
    }
}

TEST (MinimalFeel, textButtonIsBlackWithAFrameThatLightsUnderTheMouse)
{
    // Grey is the value textColourOffId must have. In the cases, hovering lights the frame white,
    // and disabling gives 0x52, which is half of 0xa4.
    const juce::Colour grey (0xffa4a4a4), white (0xffffffff);
    const struct
    {
        const char* what;
        juce::Button::ButtonState state;
        bool enabled;
        juce::Colour frame;
        int brightestText;
    } cases[] {
        { "normal", juce::Button::buttonNormal, true, grey, 0xa4 },
        { "over", juce::Button::buttonOver, true, white, 204 },
        { "down", juce::Button::buttonDown, true, white, 255 },
        { "disabled", juce::Button::buttonNormal, false, juce::Colour (0xff525252), 0x52 },
    };
    MinimalFeel look;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::TextButton button;
        button.setButtonText ("OK");
        button.setLookAndFeel (&look);
        button.setSize (60, 26);
        button.setEnabled (c.enabled);
        // setState forces the hover or pressed look without any mouse events.
        button.setState (c.state);

        const auto picture = test::snapshotOn (button, juce::Colours::transparentBlack);
        test::keepPicture (picture, juce::String ("MinimalFeel OK ") + c.what);

        // (0, 13) is the left edge at mid-height and (30, 0) is the top edge at mid-width. Both
        // allow 2 for antialiasing, while (2, 2) inside must be exactly black.
        EXPECT_TRUE (pixelIs (picture, 0, 13, c.frame, 2));
        EXPECT_TRUE (pixelIs (picture, 30, 0, c.frame, 2));
        EXPECT_TRUE (pixelIs (picture, 2, 2, juce::Colours::black));

        // The text's colour, read where a large font covers whole pixels.
        look.fontHeight = 40.0f;
        button.setSize (200, 60);
        const auto big = test::snapshotOn (button, juce::Colours::transparentBlack);
        test::keepPicture (big, juce::String ("MinimalFeel big OK ") + c.what);
        // The area starts 2 pixels in from every edge, leaving out the frame so that only text
        // pixels count.
        EXPECT_NEAR (test::brightestChannel (big, { 2, 2, 196, 56 }), c.brightestText, 2);
        look.fontHeight = 13.0f;
        // The look is detached before the button is destroyed at the end of the iteration.
        button.setLookAndFeel (nullptr);
    }
}

TEST (MinimalFeel, menuIsBlackWithALightGreyFrame)
{
    MinimalFeel look;

    // A 100 x 50 background is drawn on transparent. Edge pixels must be light grey and the centre
    // black.
    const auto background = test::drawOn (100, 50, juce::Colours::transparentBlack,
                                          [&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 100, 50); });
    EXPECT_TRUE (pixelIs (background, 0, 25, juce::Colour (0xffd3d3d3)));
    EXPECT_TRUE (pixelIs (background, 50, 0, juce::Colour (0xffd3d3d3)));
    EXPECT_TRUE (pixelIs (background, 50, 25, juce::Colours::black));

    const struct { const char* what; bool highlighted; juce::Colour atLeft; } cases[] {
        { "plain", false, juce::Colours::black },
        { "highlighted", true, juce::Colour (0xff555555) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The item is drawn with isSeparator false, isActive true, the case's highlight, and no
        // tick or submenu, on a black backdrop.
        const auto item = test::drawOn (120, 26, juce::Colours::black, [&] (juce::Graphics& g) {
            look.drawPopupMenuItem (g, { 0, 0, 120, 26 }, false, true, c.highlighted, false, false, "Add MidiLearn", {},
                                    nullptr, nullptr);
        });
        test::keepPicture (item, juce::String ("MinimalFeel menu item ") + c.what);

        EXPECT_TRUE (pixelIs (item, 3, 13, c.atLeft));
        EXPECT_FALSE (test::anyPixelDiffers (item, { 1, 1, 10, 24 }, c.atLeft)); // the text keeps 10 pixels free
        // Some pixel from x 11 to x 118 must reach 255.
        EXPECT_EQ (test::brightestChannel (item, { 11, 1, 108, 24 }), 255);      // white text
    }
}

} // namespace tessaroon
