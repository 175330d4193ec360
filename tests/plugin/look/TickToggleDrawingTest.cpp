/*
 * Checks the shared tick-box toggle drawing through a small LookAndFeel_V1 subclass. The subclass
 * routes toggle painting, width fitting and tick-box drawing to drawTickBoxToggle,
 * fitTickBoxToggleToText and drawRoundedTickBox. The TickToggle fixture builds a 200 x 24 toggle
 * with distinct enabled and disabled tick colours and white text. It counts pixels near a colour
 * in a fresh snapshot. The tests check when the tick shows, where box and text fall, how they grow
 * with fontHeight, and the fitted width.
 */
#include "LookPictures.h"

#include <look/TickToggleDrawing.h>

#include <TypefaceRegistry.h>

#include <gtest/gtest.h>

namespace tessaroon
{

namespace
{
    /** A look that draws its toggles through the shared tick-box drawings, as the dialog's and the
        audio settings' looks do. */
    class TickBoxLook : public juce::LookAndFeel_V1
    {
    public:
        void drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool over, bool down) override
        {
            // The look's own fontHeight is passed in, so changing look.fontHeight changes the
            // drawing.
            drawTickBoxToggle (*this, g, b, fontHeight, over, down);
        }

        void changeToggleButtonWidthToFitText (juce::ToggleButton& b) override { fitTickBoxToggleToText (b); }

        void drawTickBox (juce::Graphics& g, juce::Component& c, float x, float y, float w, float h,
                          bool ticked, bool enabled, bool, bool down) override
        {
            // The unnamed highlighted flag is not passed on.
            drawRoundedTickBox (g, c, x, y, w, h, ticked, enabled, down);
        }

        float fontHeight = 13.0f;
    };

    // Pure red and pure blue cannot be mistaken for each other or for the white text.
    const juce::Colour tick (0xffff0000), disabledTick (0xff0000ff);

    /** A 200 x 24 toggle: the box spans x 8 to 22.3, the text (x 29 to 192) is centred right of it. */
    struct TickToggle
    {
        TickToggle()
        {
            // The look is attached before sizing, so every snapshot paints through TickBoxLook.
            toggle.setLookAndFeel (&look);
            toggle.setColour (juce::ToggleButton::tickColourId, tick);
            toggle.setColour (juce::ToggleButton::tickDisabledColourId, disabledTick);
            toggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
            toggle.setSize (200, 24);
        }

        // The look is detached so the toggle no longer points at it during teardown.
        ~TickToggle() { toggle.setLookAndFeel (nullptr); }

        /** Pixels of the area within 2 per channel of the colour, on a black backdrop. */
        int countNear (juce::Colour colour, juce::Rectangle<int> area)
        {
            // A new snapshot is taken on each call, so the count reflects the toggle's current
            // state.
            const auto picture = test::snapshotOn (toggle, juce::Colours::black);
            int count = 0;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    count += test::pixelIs (picture, x, y, colour, 2) ? 1 : 0;

            return count;
        }

        TickBoxLook look;
        juce::ToggleButton toggle { "Don't show again" };
        // boxArea spans x 6 to 24, covering the box from 8 to 22.3 with a margin. textArea spans x
        // 29 to 191.
        const juce::Rectangle<int> boxArea { 6, 0, 19, 24 }, textArea { 29, 0, 163, 24 };
    };
}

TEST (TickToggleDrawing, tickShowsOnlyWhenTickedInTheEnabledOrDisabledColour)
{
    const struct { const char* what; bool ticked, enabled; int tickPixels, disabledTickPixels; } cases[] {
        { "ticked", true, true, 1, 0 },
        { "not ticked", false, true, 0, 0 },
        { "ticked, disabled", true, false, 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TickToggle t;
        t.toggle.setToggleState (c.ticked, juce::dontSendNotification);
        t.toggle.setEnabled (c.enabled);
        test::keepPicture (test::snapshotOn (t.toggle, juce::Colours::black), juce::String ("tick toggle ") + c.what);

        // On a black backdrop, a disabled tick at half opacity is half its colour.
        const auto disabledOnBlack = juce::Colours::black.overlaidWith (disabledTick.withAlpha (0.5f));
        // Only whether any matching pixel exists is checked, not how many.
        EXPECT_EQ (t.countNear (tick, t.boxArea) > 0, c.tickPixels > 0);
        EXPECT_EQ (t.countNear (disabledOnBlack, t.boxArea) > 0, c.disabledTickPixels > 0);
    }
}

TEST (TickToggleDrawing, textSitsRightOfTheBoxAndFadesWhenDisabled)
{
    TickToggle t;
    const auto enabled = test::snapshotOn (t.toggle, juce::Colours::black);
    t.toggle.setEnabled (false);
    const auto disabled = test::snapshotOn (t.toggle, juce::Colours::black);

    // Enabled text reaches 255, and disabled text about half of that.
    EXPECT_EQ (test::brightestChannel (enabled, t.textArea), 255);
    EXPECT_NEAR (test::brightestChannel (disabled, t.textArea), 128, 2);
    EXPECT_TRUE (test::anyPixelDiffers (enabled, t.boxArea, juce::Colours::black)) << "the box";
    EXPECT_FALSE (test::anyPixelDiffers (enabled, { 0, 0, 6, 24 }, juce::Colours::black)) << "left of the box";
    EXPECT_FALSE (test::anyPixelDiffers (enabled, { 25, 0, 4, 24 }, juce::Colours::black)) << "between box and text";
}

TEST (TickToggleDrawing, boxAndTextGrowWithTheFontHeight)
{
    TickToggle t;
    t.toggle.setSize (300, 48);
    t.look.fontHeight = 26.0f;
    const auto picture = test::snapshotOn (t.toggle, juce::Colours::black);
    test::keepPicture (picture, "tick toggle at font height 26");

    // k = 18, corner 24: the box starts at x 14 and is 28.6 wide; the text starts at x 14 + 42.
    EXPECT_FALSE (test::anyPixelDiffers (picture, { 0, 0, 12, 48 }, juce::Colours::black));
    // x 12 to 42 holds the box from 14 to 42.6, with margin for antialiasing. The area to its
    // right stays black until the text at x 56.
    EXPECT_TRUE (test::anyPixelDiffers (picture, { 12, 0, 31, 48 }, juce::Colours::black));
    EXPECT_FALSE (test::anyPixelDiffers (picture, { 44, 0, 12, 48 }, juce::Colours::black));
    EXPECT_TRUE (test::anyPixelDiffers (picture, { 56, 0, 226, 48 }, juce::Colours::black));
}

TEST (TickToggleDrawing, widthFitsTheTextInAFontCappedAt15)
{
    // Height 10 gives an 8 font, while heights 24 and 40 are capped at 15.
    const struct { int height; float fontHeight; } cases[] { { 10, 8.0f }, { 24, 15.0f }, { 40, 15.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        TickToggle t;
        t.toggle.setSize (5, c.height);

        // This calls the look's changeToggleButtonWidthToFitText, which routes to
        // fitTickBoxToggleToText without passing fontHeight.
        t.toggle.changeWidthToFitText();

        EXPECT_EQ (t.toggle.getWidth(),
                   makeUiFont (c.fontHeight).getStringWidth ("Don't show again") + juce::jmin (24, c.height) + 8);
        EXPECT_EQ (t.toggle.getHeight(), c.height);
    }
}

} // namespace tessaroon
