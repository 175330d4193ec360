/*
 * Checks, for each look-and-feel in looks, the drawings they share: button text within its
 * indents, the combo box frame and arrows, popup menu items and separators, shown menus, and the
 * glossy shape. Each test makes a fresh look and either draws through it onto an image or
 * snapshots a component using it. The test helpers then check single pixels, whole regions or the
 * brightest channel. Drawings that need a real window, such as keyboard focus and a shown menu,
 * put components on the desktop and pump the message loop until windows appear or go away.
 */
#include "LookPictures.h"

#include <TestSupport.h>

#include <look/LookDrawing.h>
#include <look/MinimalFeel.h>
#include <look/MyLookAndFeel.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The drawings both look-and-feels share, checked through each of them.
namespace tessaroon
{

using test::pixelIs;

namespace
{
    // A look under test: the name used in traces and picture names, and a factory so that every
    // test gets its own fresh instance.
    struct Look
    {
        const char* name;
        std::function<std::unique_ptr<juce::LookAndFeel>()> make;
    };

    // The order matters: aShownMenuTakesItsSizesAndBackgroundFromTheLook pairs its cases with
    // these entries by index and asserts that the names match.
    const Look looks[] {
        { "MyLookAndFeel", [] { return std::make_unique<MyLookAndFeel>(); } },
        { "MinimalFeel", [] { return std::make_unique<MinimalFeel>(); } },
    };

    /** A combo box with colours of its own that tell the parts of the drawing apart. */
    struct ColouredComboBox
    {
        // Gives the box four distinct colours, so a single pixel shows which part was painted
        // there.
        explicit ColouredComboBox (juce::LookAndFeel& look)
        {
            box.setLookAndFeel (&look);
            box.setColour (juce::ComboBox::backgroundColourId, background);
            box.setColour (juce::ComboBox::outlineColourId, outline);
            box.setColour (juce::ComboBox::buttonColourId, button);
            box.setColour (juce::ComboBox::arrowColourId, arrow);
            box.setSize (120, 24);
        }

        // The box drops its pointer to the look before the look, made earlier in each test, goes
        // away.
        ~ColouredComboBox() { box.setLookAndFeel (nullptr); }

        // Dark blue-grey background, red outline, green button and white arrow, so no two parts
        // can be mistaken for each other.
        const juce::Colour background { 0xff203040 }, outline { 0xffff0000 }, button { 0xff00ff00 }, arrow { 0xffffffff };
        juce::ComboBox box;
    };

    // Only the button text is drawn, onto transparent pixels, so any pixel that is not transparent
    // is text.
    juce::Image drawText (juce::LookAndFeel& look, int width)
    {
        juce::TextButton button;
        button.setButtonText ("OK");
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button.setSize (width, 26);

        return test::drawOn (width, 26, juce::Colours::transparentBlack,
                             [&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
    }
}

TEST (LookDrawing, buttonTextNeedsRoomBetweenItsIndents)
{
    for (const auto& look : looks)
    {
        SCOPED_TRACE (look.name);
        const auto lookAndFeel = look.make();

        // 6 pixels wide: the indents (2 + corner / 2 on each side) take them all.
        EXPECT_FALSE (test::anyPixelDiffers (drawText (*lookAndFeel, 6), { 0, 0, 6, 26 }, juce::Colours::transparentBlack));
        // At 60 pixels the text has room between the indents and leaves visible pixels.
        EXPECT_TRUE (test::anyPixelDiffers (drawText (*lookAndFeel, 60), { 0, 0, 60, 26 }, juce::Colours::transparentBlack));
    }
}

TEST (LookDrawing, comboBoxHasAOnePixelFrameInItsButtonColourWhileFocused)
{
    for (const auto& look : looks)
    {
        SCOPED_TRACE (look.name);
        const auto lookAndFeel = look.make();
        ColouredComboBox combo (*lookAndFeel);

        // Unfocused, the frame column x 0 at mid-height (y 12) shows the outline colour and x 1 is
        // already the background, so the frame is one pixel wide.
        auto picture = test::snapshotOn (combo.box, juce::Colours::black);
        test::keepPicture (picture, juce::String (look.name) + " combo box");
        EXPECT_TRUE (pixelIs (picture, 0, 12, combo.outline));
        EXPECT_TRUE (pixelIs (picture, 1, 12, combo.background));

        // Keyboard focus needs a showing component, so the box goes on the desktop and is made
        // visible; the assertion stops this look when focus still was not taken.
        combo.box.addToDesktop (0);
        combo.box.setVisible (true);
        combo.box.grabKeyboardFocus();
        ASSERT_TRUE (combo.box.hasKeyboardFocus (false));

        picture = test::snapshotOn (combo.box, juce::Colours::black);
        test::keepPicture (picture, juce::String (look.name) + " combo box focused");
        // Both side edges, x 0 and x 119 of the 120-pixel box, change to the button colour while
        // the inner pixel keeps the background.
        EXPECT_TRUE (pixelIs (picture, 0, 12, combo.button));
        EXPECT_TRUE (pixelIs (picture, 119, 12, combo.button));
        EXPECT_TRUE (pixelIs (picture, 1, 12, combo.background));
        // The box is taken off the desktop before it and its look are destroyed at the end of the
        // loop.
        combo.box.removeFromDesktop();
    }
}

TEST (LookDrawing, comboBoxArrowsFadeWhenDisabled)
{
    for (const auto& look : looks)
    {
        SCOPED_TRACE (look.name);
        const auto lookAndFeel = look.make();
        ColouredComboBox combo (*lookAndFeel);

        // The arrow button is the box's last 20 pixels (the text takes width + 3 - height):
        // triangles from 0.25 to 0.45 and 0.55 to 0.75 of the height, centred at x 110.
        for (const bool enabled : { true, false })
        {
            // With a height of 24, the arrows span rows 6 to 10.8 and 13.2 to 18, so rows 9 and 15
            // fall inside them and row 12 falls in the gap.
            combo.box.setEnabled (enabled);
            const auto picture = test::snapshotOn (combo.box, juce::Colours::black);
            // When disabled, the expected colour is the arrow at 30 % over the background: white
            // over 0x203040 gives about (99, 110, 121). The tolerance of 2 absorbs rounding in the
            // blend.
            const auto arrow = enabled ? combo.arrow : combo.background.overlaidWith (combo.arrow.withAlpha (0.3f));

            EXPECT_TRUE (pixelIs (picture, 110, 9, arrow, 2)) << (enabled ? "enabled" : "disabled");
            EXPECT_TRUE (pixelIs (picture, 110, 15, arrow, 2)) << (enabled ? "enabled" : "disabled");
            EXPECT_TRUE (pixelIs (picture, 110, 12, combo.background)) << "between the arrows";
        }
    }
}

TEST (LookDrawing, menuItemsShowNoTickAndNoIcon)
{
    juce::DrawablePath icon;
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    icon.setPath (square);
    icon.setFill (juce::Colours::red);

    const struct { const char* what; bool ticked; const juce::Drawable* icon; } variants[] {
        { "ticked", true, nullptr },
        { "with an icon", false, &icon },
    };

    for (const auto& look : looks)
    {
        SCOPED_TRACE (look.name);
        const auto lookAndFeel = look.make();
        // The arguments are not a separator, active, not highlighted, the given tick, no submenu,
        // the item text, no shortcut, the given icon and no text colour.
        const auto draw = [&] (bool ticked, const juce::Drawable* withIcon) {
            return test::drawOn (150, 26, juce::Colours::black, [&] (juce::Graphics& g) {
                lookAndFeel->drawPopupMenuItem (g, { 0, 0, 150, 26 }, false, true, false, ticked, false,
                                                "Add MidiLearn", {}, withIcon, nullptr);
            });
        };
        const auto plain = draw (false, nullptr);

        // A tick or an icon must leave the item identical to the plain one, pixel for pixel.
        for (const auto& v : variants)
            EXPECT_TRUE (test::samePixels (draw (v.ticked, v.icon), plain)) << v.what;
    }
}

TEST (LookDrawing, menuItemDrawsTheGivenTextColourAndFadesWhenInactive)
{
    // Pure green, so the brightest channel of the whole picture is the text's green over black.
    const juce::Colour given (0xff00ff00);

    for (const auto& look : looks)
    {
        SCOPED_TRACE (look.name);
        const auto lookAndFeel = look.make();
        const auto draw = [&] (bool active) {
            return test::drawOn (150, 26, juce::Colours::black, [&] (juce::Graphics& g) {
                lookAndFeel->drawPopupMenuItem (g, { 0, 0, 150, 26 }, false, active, false, false, false,
                                                "Add MidiLearn", {}, nullptr, &given);
            });
        };

        const auto active = draw (true);
        // Active text reaches full green, 255.
        EXPECT_EQ (test::brightestChannel (active, active.getBounds()), 255);
        const auto inactive = draw (false);
        // Inactive text is near 77, about 0.3 of 255 (76.5), with a tolerance of 2.
        EXPECT_NEAR (test::brightestChannel (inactive, inactive.getBounds()), 77, 2);
    }
}

TEST (LookDrawing, menuSeparatorIsADarkLineOverALightOne)
{
    for (const auto& look : looks)
    {
        SCOPED_TRACE (look.name);
        const auto lookAndFeel = look.make();
        const auto picture = test::drawOn (60, 10, juce::Colours::black, [&] (juce::Graphics& g) {
            // The separator flag is set and there is no text, so only the separator lines are
            // drawn.
            lookAndFeel->drawPopupMenuItem (g, { 0, 0, 60, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        });

        // Rows 4 (0x33000000, invisible on black) and 5 (0x66ffffff), 5 pixels in from each side.
        EXPECT_TRUE (pixelIs (picture, 30, 4, juce::Colours::black));
        // 0x66ffffff over black blends to 0x66 (102) in each channel, hence 0xff666666 within 1.
        EXPECT_TRUE (pixelIs (picture, 30, 5, juce::Colour (0xff666666), 1));
        // Columns 4 and 55 lie outside the line, which spans x 5 to 54 in a width of 60.
        EXPECT_TRUE (pixelIs (picture, 4, 5, juce::Colours::black));
        EXPECT_TRUE (pixelIs (picture, 55, 5, juce::Colours::black));
        // Rows 6 to 9 must stay black: nothing is drawn below the light line.
        EXPECT_FALSE (test::anyPixelDiffers (picture, { 0, 6, 60, 4 }, juce::Colours::black));
    }
}

TEST (LookDrawing, aShownMenuTakesItsSizesAndBackgroundFromTheLook)
{
    // JUCE 7 menus call the "WithOptions" variants, which reach these looks' own overrides.
    const struct { const char* name; int itemHeight; bool framed; } cases[] {
        { "MyLookAndFeel", 17, false },
        { "MinimalFeel", 26, true },
    };
    // Added to the top and the bottom of the item stack in the window height.
    constexpr int border = 2; // the base look's menu border

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        ASSERT_STREQ (looks[i].name, c.name);
        const auto lookAndFeel = looks[i].make();
        auto& desktop = juce::Desktop::getInstance();
        const int windowsBefore = desktop.getNumComponents();

        juce::PopupMenu menu;
        menu.setLookAndFeel (lookAndFeel.get());
        menu.addItem (1, "Add MidiLearn");
        menu.addItem (2, "Delete MidiLearn Channel:3 Note:60");
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 100, 100, 1, 1 }));

        // Waits up to 10 s for the menu's window to join the desktop.
        ASSERT_TRUE (test::pumpUntil ([&] { return desktop.getNumComponents() > windowsBefore; }, 10000));
        // The newest desktop component is taken to be the menu window.
        auto* window = desktop.getComponent (desktop.getNumComponents() - 1);
        const auto picture = test::snapshotOn (*window, juce::Colours::transparentBlack);
        test::keepPicture (picture, juce::String (c.name) + " shown menu");

        // Two items plus the borders: 2 × 17 + 4 = 38 for MyLookAndFeel and 2 × 26 + 4 = 56 for
        // MinimalFeel.
        EXPECT_EQ (window->getHeight(), 2 * c.itemHeight + 2 * border);
        const auto background = lookAndFeel->findColour (juce::PopupMenu::backgroundColourId);
        const int middle = window->getHeight() / 2;
        // A framed look paints column 0 light grey (0xffd3d3d3) and an unframed one paints it with
        // the background; column 1 is background in both.
        EXPECT_TRUE (pixelIs (picture, 0, middle, c.framed ? juce::Colour (0xffd3d3d3) : background));
        EXPECT_TRUE (pixelIs (picture, 1, middle, background));

        // The menu is closed and its window awaited gone, so the next case counts windows from the
        // same baseline.
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (test::pumpUntil ([&] { return desktop.getNumComponents() == windowsBefore; }, 10000));
    }
}

TEST (LookDrawing, glossyShapeNeedsMoreThanItsStrokeToDraw)
{
    // A shape only 0.4 wide, or only 0.44 high, must leave the picture untouched, while one that
    // is 20 by 20 must draw.
    const struct { float width, height; bool draws; } cases[] {
        { 0.4f, 20.0f, false }, { 20.0f, 0.44f, false }, { 20.0f, 20.0f, true },
    };

    for (const auto& c : cases)
    {
        const auto picture = test::drawOn (30, 30, juce::Colours::transparentBlack, [&] (juce::Graphics& g) {
            drawGlossyShape (g, 2.0f, 2.0f, c.width, c.height, 4.0f, juce::Colours::blue, 0.4f, false, false, false, false);
        });
        EXPECT_EQ (test::anyPixelDiffers (picture, picture.getBounds(), juce::Colours::transparentBlack), c.draws)
            << c.width << " x " << c.height;
    }
}

} // namespace tessaroon
