/*
 * Checks MyLookAndFeel: its colours against LookAndFeel_V3, popup-menu item sizes, fonts that
 * follow the public fontHeight at each call, and the registered UI typeface. It also checks toggle
 * width and painting, button-text colours, and menu painting. Finally it checks that a toggle too
 * small for its indents still paints without a JUCE assertion. Pictures come from the LookPictures
 * helpers. StderrCapture collects stderr so the last test can search it for assertion text.
 */
#include "LookPictures.h"

#include <look/MyLookAndFeel.h>

#include <StderrCapture.h>
#include <TypefaceRegistry.h>

#include <gtest/gtest.h>

namespace tessaroon
{

using test::pixelIs;
using test::snapshotOn;

namespace
{
    int textWidth (float fontHeight, const juce::String& text)
    {
        // Expected widths are measured with makeUiFont at the given height, not hard-coded.
        return makeUiFont (fontHeight).getStringWidth (text);
    }

}

TEST (MyLookAndFeel, setsItsOwnColoursAndKeepsTheBaseLooksOthers)
{
    // These are colour IDs this look sets, each with the exact ARGB value findColour must return.
    const struct { int id; juce::uint32 argb; } cases[] {
        { juce::TextButton::buttonColourId, 0xffeeeeff },
        { juce::TextButton::buttonOnColourId, 0xffeeeeff },
        { juce::ToggleButton::textColourId, 0xffffffff },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff778899 },
        { juce::TextEditor::highlightColourId, 0xffd3d3d3 },
        { juce::TextEditor::focusedOutlineColourId, 0xffd3d3d3 },
        { juce::Slider::textBoxHighlightColourId, 0xffd3d3d3 },
        { juce::Label::textColourId, 0xffc9c9c9 },
    };
    MyLookAndFeel look;
    juce::LookAndFeel_V3 base;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.id).toStdString());
        EXPECT_EQ (look.findColour (c.id).getARGB(), c.argb);
    }

    // Each of these IDs must give exactly the same colour as LookAndFeel_V3.
    for (const int id : { (int) juce::PopupMenu::backgroundColourId, (int) juce::PopupMenu::textColourId,
                          (int) juce::TextButton::textColourOffId, (int) juce::ComboBox::outlineColourId })
        EXPECT_EQ (look.findColour (id), base.findColour (id)) << juce::String::toHexString (id);
}

TEST (MyLookAndFeel, idealMenuItemSizesHaveNoTickColumn)
{
    // widthFont 0: the width is widthOffset itself; else the text's width in a font of that height plus widthOffset.
    const struct
    {
        const char* what;
        bool isSeparator;
        int standardHeight;
        float widthFont;
        int widthOffset;
        int height;
    } cases[] {
        { "item, no standard height", false, 0, 13.0f, -14, 17 },
        { "item, standard height 20", false, 20, 13.0f, -17, 20 },
        { "item, standard height 13 lowers the font", false, 13, 10.0f, -10, 13 },
        { "separator, no standard height", true, 0, 0.0f, 50, 10 },
        { "separator, standard height 30", true, 30, 0.0f, 50, 15 },
    };
    const juce::String text ("Edit MidiLearn Channel:0 Control:7");
    MyLookAndFeel look;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both outputs start at -1, so an output the look never writes fails the check.
        int width = -1, height = -1;
        look.getIdealPopupMenuItemSize (text, c.isSeparator, c.standardHeight, width, height);

        EXPECT_EQ (width, (c.widthFont > 0.0f ? textWidth (c.widthFont, text) : 0) + c.widthOffset);
        EXPECT_EQ (height, c.height);
    }
}

TEST (MyLookAndFeel, fontsFollowFontHeightAtEveryCall)
{
    // Label heights are 1.1 times fontHeight: 13 gives 14.3 and 28 gives 30.8.
    const struct { float fontHeight; float labelHeight; } cases[] { { 13.0f, 14.3f }, { 28.0f, 30.8f } };
    MyLookAndFeel look;
    juce::ComboBox box;
    box.setSize (120, 60); // the combo font does not follow the box
    juce::Label label ("new label", "Channel");
    // The label's own 15-point font does not decide the height the look returns.
    label.setFont (juce::Font (15.0f, juce::Font::plain));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fontHeight);
        look.fontHeight = c.fontHeight;

        EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), c.fontHeight);
        EXPECT_FLOAT_EQ (look.getComboBoxFont (box).getHeight(), c.fontHeight);
        // The check uses near rather than exact equality because 1.1 times fontHeight is not exact
        // in float.
        EXPECT_NEAR (look.getLabelFont (label).getHeight(), c.labelHeight, 1e-4);
    }
}

TEST (MyLookAndFeel, handsOutTheRegisteredUiFaceInPlaceOfTheDefaultSans)
{
    MyLookAndFeel look;
    juce::ComboBox box;
    juce::Label plainLabel ("new label", "Channel");
    plainLabel.setFont (juce::Font (15.0f, juce::Font::plain));
    juce::Label boldLabel ("new label", "Channel");
    boldLabel.setFont (juce::Font (15.0f, juce::Font::bold));

    // The shared registry instance is used. The assert stops the test if the face is missing,
    // since comparing against null would prove nothing.
    const juce::SharedResourcePointer<TypefaceRegistry> registry;
    const auto face = registry->find ("Open Sans", "Regular");
    ASSERT_NE (face, nullptr);

    // These compare typeface pointers, so the very object held by the registry must be handed out.
    EXPECT_EQ (look.getPopupMenuFont().getTypefacePtr(), face);
    EXPECT_EQ (look.getComboBoxFont (box).getTypefacePtr(), face);
    EXPECT_EQ (look.getLabelFont (plainLabel).getTypefacePtr(), face);

    // The UI face has no bold style: a bold label keeps JUCE's face, at the look's height.
    const auto bold = look.getLabelFont (boldLabel);
    EXPECT_TRUE (bold.isBold());
    EXPECT_NE (bold.getTypefacePtr(), face);
    // 14.3 is the label height expected at fontHeight 13 in fontsFollowFontHeightAtEveryCall.
    EXPECT_NEAR (bold.getHeight(), 14.3f, 1e-4);
}

TEST (MyLookAndFeel, toggleWidthFitsItsTextAndAMargin)
{
    MyLookAndFeel look;
    look.fontHeight = 14.0f;

    for (const int height : { 16, 24, 30 })
    {
        SCOPED_TRACE (height);
        juce::ToggleButton toggle ("Toggle");
        toggle.setSize (5, height);

        look.changeToggleButtonWidthToFitText (toggle);

        // Height 16 adds 16 + 8 to the text width at 14. Heights 24 and 30 both add 24 + 8, and
        // the height stays as it was.
        EXPECT_EQ (toggle.getWidth(), textWidth (14.0f, "Toggle") + juce::jmin (24, height) + 8);
        EXPECT_EQ (toggle.getHeight(), height);
    }
}

TEST (MyLookAndFeel, toggleIsAFlatFrameFilledFaintlyWhenOn)
{
    const juce::Colour onFrame (0xffeded88), onInside (0xff2f2f1b), offFrame (0xff555555);
    const struct
    {
        const char* what;
        bool on, enabled;
        juce::Colour frame, inside;
    } cases[] {
        { "on", true, true, onFrame, onInside },
        { "off", false, true, offFrame, juce::Colours::black },
        { "on, disabled", true, false, onFrame, onInside },
        { "off, disabled", false, false, offFrame, juce::Colours::black },
    };
    MyLookAndFeel look;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::ToggleButton toggle ("Toggle");
        toggle.setLookAndFeel (&look);
        toggle.setSize (90, 24);
        toggle.setToggleState (c.on, juce::dontSendNotification);
        toggle.setEnabled (c.enabled);

        const auto picture = snapshotOn (toggle, juce::Colours::black);
        test::keepPicture (picture, juce::String ("MyLookAndFeel toggle ") + c.what);

        // (0, 12) and (89, 12) are the left and right edges at mid-height of the 90 x 24 toggle,
        // and (2, 12) is just inside.
        EXPECT_TRUE (pixelIs (picture, 0, 12, c.frame, 2));
        EXPECT_TRUE (pixelIs (picture, 89, 12, c.frame, 2));
        EXPECT_TRUE (pixelIs (picture, 2, 12, c.inside, 2));
        toggle.setLookAndFeel (nullptr);
    }
}

TEST (MyLookAndFeel, toggleLooksTheSameUnderTheMouseAndPressed)
{
    MyLookAndFeel look;
    juce::ToggleButton toggle ("Toggle");
    toggle.setLookAndFeel (&look);
    toggle.setSize (90, 24);

    // For each toggle state, snapshots taken while hovered and while pressed must match the normal
    // snapshot exactly.
    for (const bool on : { false, true })
    {
        toggle.setToggleState (on, juce::dontSendNotification);
        toggle.setState (juce::Button::buttonNormal);
        const auto normal = snapshotOn (toggle, juce::Colours::black);

        for (const auto state : { juce::Button::buttonOver, juce::Button::buttonDown })
        {
            toggle.setState (state);
            // on and state are streamed so a failure names the combination.
            EXPECT_TRUE (test::samePixels (snapshotOn (toggle, juce::Colours::black), normal)) << on << " " << state;
        }
    }

    toggle.setLookAndFeel (nullptr);
}

TEST (MyLookAndFeel, buttonTextTakesTheColourOfTheToggleStateHalvedWhenDisabled)
{
    // Red for off and green for on keep the two text colours apart. Disabled halves them to 0x80.
    const juce::Colour off (0xffff0000), on (0xff00ff00);
    const struct { const char* what; bool toggled, enabled; juce::Colour text; } cases[] {
        { "off", false, true, off },
        { "on", true, true, on },
        { "off, disabled", false, false, juce::Colour (0xff800000) },
        { "on, disabled", true, false, juce::Colour (0xff008000) },
    };
    MyLookAndFeel look;
    look.fontHeight = 40.0f; // whole pixels inside the strokes show the colour itself

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::TextButton button;
        button.setButtonText ("OK");
        button.setColour (juce::TextButton::textColourOffId, off);
        button.setColour (juce::TextButton::textColourOnId, on);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        button.setSize (200, 60);

        // Only the text is drawn, with highlight and pressed both false, on black.
        const auto picture = test::drawOn (200, 60, juce::Colours::black,
                                           [&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
        // The result is 255 when enabled and 0x80 when disabled, within 2.
        EXPECT_NEAR (test::brightestChannel (picture, picture.getBounds()), juce::jmax (c.text.getRed(), c.text.getGreen()), 2);

        // Only the expected channel lights up.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x)
            {
                const auto p = picture.getPixelAt (x, y);
                // The assert stops at the first wrong pixel instead of reporting up to 12000
                // failures for the 200 x 60 picture.
                ASSERT_EQ (c.toggled ? p.getRed() : p.getGreen(), 0) << x << ", " << y;
            }
    }
}

TEST (MyLookAndFeel, toggleTextIsWhiteAndHalfFadedWhenDisabled)
{
    MyLookAndFeel look;
    juce::ToggleButton toggle ("Toggle");
    toggle.setLookAndFeel (&look);
    toggle.setSize (90, 24);
    // The area spans x 4 to 81 and y 1 to 22.
    const auto textArea = juce::Rectangle<int> (4, 1, 78, 22);

    EXPECT_EQ (test::brightestChannel (snapshotOn (toggle, juce::Colours::black), textArea), 255);
    toggle.setEnabled (false);
    // Disabled text reaches about half of the enabled 255.
    EXPECT_NEAR (test::brightestChannel (snapshotOn (toggle, juce::Colours::black), textArea), 128, 2);
    toggle.setLookAndFeel (nullptr);
}

TEST (MyLookAndFeel, menuBackgroundHasNoFrameAndTheHighlightIsSlateGrey)
{
    MyLookAndFeel look;

    const auto background = test::drawOn (100, 50, juce::Colours::transparentBlack,
                                          [&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 100, 50); });
    // The edge pixel equals the centre, so no frame is drawn, and both equal backgroundColourId.
    EXPECT_EQ (background.getPixelAt (0, 25), background.getPixelAt (50, 25));
    EXPECT_EQ (background.getPixelAt (0, 25), look.findColour (juce::PopupMenu::backgroundColourId));

    const auto item = test::drawOn (100, 17, juce::Colours::black, [&] (juce::Graphics& g) {
        look.drawPopupMenuItem (g, { 0, 0, 100, 17 }, false, true, true, false, false, "Add MidiLearn", {}, nullptr, nullptr);
    });
    test::keepPicture (item, "MyLookAndFeel menu item highlighted");
    // (2, 8) lies inside the highlight at mid-height of the 17-pixel item.
    EXPECT_TRUE (pixelIs (item, 2, 8, juce::Colour (0xff778899)));
    EXPECT_TRUE (pixelIs (item, 0, 8, juce::Colours::black)); // the highlight keeps a 1-pixel margin
}

TEST (MyLookAndFeel, aToggleNarrowerThanItsIndentsDrawsOnlyItsFrame)
{
    // A settings page shown in a tiny window makes toggles a few pixels wide.
    test::StderrCapture stderrText;
    MyLookAndFeel look;
    juce::ToggleButton toggle ("Toggle");
    toggle.setLookAndFeel (&look);
    // The toggle is 8 x 2 pixels.
    toggle.setSize (8, 2);

    const auto picture = snapshotOn (toggle, juce::Colours::black);
    // Something other than black must still be painted.
    EXPECT_TRUE (test::anyPixelDiffers (picture, picture.getBounds(), juce::Colours::black));
    // JUCE assertion messages printed to stderr would appear in the captured text.
    EXPECT_FALSE (stderrText.text().contains ("JUCE Assertion")) << stderrText.text();

    toggle.setLookAndFeel (nullptr);
}

} // namespace tessaroon
