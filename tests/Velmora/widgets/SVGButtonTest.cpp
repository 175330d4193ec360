/*
 * Checks how SVGButton picks the image and label it shows from its toggle, enabled and mouse
 * state. When no image fits, it falls back to another and dims it if the button is disabled. Other
 * tests cover a press dragged off the button still clicking, and a right press clicking or opening
 * the MIDI-learn menu depending on whether a parameter is bound. Rendering at two scales is also
 * checked, as is what the copy constructor carries over. giveImages sets a button up as the skin
 * factories do, and shownState reads back which image is attached.
 */
#include "../../PluginParameters/FixtureProcessor.h"
#include "UserInput.h"
#include "TestSupport.h"
#include "SkinFixture.h"
#include "SkinPieces.h"
#include "Velmora/widgets/SVGButton.h"

#include <DialogComponent.h>
#include <MidiControlComponent.h>

#include <gtest/gtest.h>

namespace zan
{
namespace
{

using Rect = juce::Rectangle<int>;

// Fully opaque primaries, so colourAt can compare pixels exactly.
const auto pureRed = juce::Colour (0xffff0000), pureBlue = juce::Colour (0xff0000ff), pureGreen = juce::Colour (0xff00ff00);

/** Gives a button one image per listed state, all over (10,10,40,20), as the skin factories do:
    the button takes state 0's place and its parts move inside it. */
void giveImages (SVGButton& button, const std::map<int, juce::Colour>& states)
{
    // Every image covers the same rectangle; only the colour tells which one is showing.
    for (const auto& [state, colour] : states)
        button.setStateImage (state, test::rectangle ({ 10, 10, 40, 20 }, colour));

    button.setBounds (10, 10, 40, 20);
    // Moves all parts by (10, 10) into the button, which takes state 0's place.
    button.makeStatePartsRelative ({ 10, 10 });
    // Attaches the image of the current state; before this nothing shows.
    button.buttonStateChanged();
}

/** The state whose image the button shows (-1 for none). */
int shownState (const SVGButton& button)
{
    // Only the shown image is a child of the button; the others exist but are detached. -1
    // therefore means no image is attached, as in a copy before buttonStateChanged.
    for (int state = 0; state < SVGButton::numStates; ++state)
        if (auto* image = button.getStateImage (state); image != nullptr && image->getParentComponent() == &button)
            return state;

    return -1;
}

struct ClickCounter : public SVGButton::Listener
{
    void buttonClicked (SVGButton*) override { ++clicks; }
    int clicks = 0;
};

// One look: `states` lists the images the button has, `framework` is the mouse state set last,
// `shown` is the image expected, and `alpha` is its expected opacity.
struct LookCase
{
    std::vector<int> states;
    bool on, enabled;
    juce::Button::ButtonState framework;
    int shown;
    float alpha;
};

TEST (SVGButton, picksTheImageOfItsStateOrTheNearestFallback)
{
    using B = juce::Button;
    // Traced examples. With {0, 1, 4}, off and down, there is no down image. The button falls back
    // to the off normal image 0, not the over image 1. With {0, 4}, on and disabled, there is no
    // disabled image, so image 4 shows dimmed to 0.4. Adding 3 shows that image at full opacity.
    const LookCase cases[] = {
        // Only an "off" image: every look of both toggle states shows it.
        { { 0 }, true, true, B::buttonNormal, 0, 1.0f },
        { { 0 }, true, true, B::buttonOver, 0, 1.0f },
        { { 0 }, true, false, B::buttonNormal, 0, 0.4f },
        // Over and down fall back to the normal image of their toggle state, then to state 0.
        { { 0, 4 }, true, true, B::buttonOver, 4, 1.0f },
        { { 0, 1, 4 }, false, true, B::buttonDown, 0, 1.0f },
        { { 0, 1, 2 }, false, true, B::buttonDown, 2, 1.0f },
        { { 0, 5 }, true, true, B::buttonOver, 5, 1.0f },
        // Disabled: its own image, else the off-disabled one, else the normal one dimmed.
        { { 0, 4 }, true, false, B::buttonNormal, 4, 0.4f },
        { { 0, 3, 4 }, true, false, B::buttonNormal, 3, 1.0f },
        { { 0, 3, 4, 7 }, true, false, B::buttonNormal, 7, 1.0f },
        { { 0, 4 }, false, false, B::buttonNormal, 0, 0.4f },
    };

    for (const auto& c : cases)
    {
        SVGButton button ("b");
        std::map<int, juce::Colour> states;

        for (auto s : c.states)
            states[s] = pureRed;

        giveImages (button, states);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        // The mouse state is set last, after toggle and enabled, and is the state whose image is
        // then picked.
        button.setState (c.framework);

        const auto description = juce::String (c.on ? "on" : "off") + (c.enabled ? "" : " disabled") + " state "
                                 + juce::String ((int) c.framework) + " with " + juce::String ((int) c.states.size());
        EXPECT_EQ (shownState (button), c.shown) << description;
        // Opacity is read from the expected image, so a fallback shown undimmed fails even when
        // the right image is picked.
        EXPECT_FLOAT_EQ (button.getStateImage (c.shown)->getAlpha(), c.alpha) << description;
    }
}

TEST (SVGButton, stateLabelsShowTheButtonTextOrTheLabelText)
{
    SVGButton button ("b");
    button.setStateLabel (0, std::make_unique<SVGLabel> ("bLabel", ""));
    button.setStateLabel (4, std::make_unique<SVGLabel> ("bLabelOn", ""));
    giveImages (button, { { 0, pureRed }, { 4, pureGreen } });

    // With no button text set, the label shows the label text.
    button.setLabelText ("nothing");
    button.buttonStateChanged();
    EXPECT_EQ (button.getStateLabel (0)->getText(), "nothing");

    // Once a button text is set, it is what the shown label displays; here that is the on label,
    // 4.
    button.setButtonText ("Record");
    button.setToggleState (true, juce::dontSendNotification);
    button.buttonStateChanged();
    EXPECT_EQ (button.getShownLabel(), button.getStateLabel (4));
    EXPECT_EQ (button.getStateLabel (4)->getText(), "Record");

    // Disabled with images: the off-normal label, whatever the toggle state.
    button.setEnabled (false);
    EXPECT_EQ (button.getShownLabel(), button.getStateLabel (0));
    EXPECT_FLOAT_EQ (button.getShownLabel()->getAlpha(), 0.4f);
}

// Both presses start inside their button: (20, 20) in (10, 10, 40, 20) and (110, 20) in (100, 10,
// 40, 20). Both are released far outside. Only the SVGButton counts a click.
TEST (SVGButton, aPressDraggedOffStillClicksUnlikeAStockButton)
{
    juce::Component parent;
    parent.setBounds (0, 0, 200, 100);
    SVGButton button ("b");
    giveImages (button, { { 0, pureRed } });
    parent.addAndMakeVisible (button);
    juce::TextButton stock ("stock");
    stock.setBounds (100, 10, 40, 20);
    parent.addAndMakeVisible (stock);

    ClickCounter counter;
    button.addListener (&counter);
    int stockClicks = 0;
    stock.onClick = [&] { ++stockClicks; };

    test::UserInput input (parent, parent.getBounds());
    input.press (parent, { 20, 20 });
    input.drag (parent, { 80, 80 });
    input.release (parent, { 80, 80 });
    // Separates the two gestures so the second is not taken as part of the first.
    input.pause();
    input.press (parent, { 110, 20 });
    input.drag (parent, { 180, 80 });
    input.release (parent, { 180, 80 });

    EXPECT_EQ (counter.clicks, 1);
    EXPECT_EQ (stockClicks, 0);
}

// With no MIDI-learn binding, a right press acts as a press and counts a click. It shows the over
// image 1, while a left press shows the down image 2.
TEST (SVGButton, aPopupPressOnAnUnboundButtonShowsOverAndClicks)
{
    SVGButton button ("b");
    giveImages (button, { { 0, pureRed }, { 1, pureBlue }, { 2, pureGreen } });
    ClickCounter counter;
    button.addListener (&counter);
    test::UserInput input (button, button.getBounds());

    input.press (button, { 5, 5 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (button.getState(), juce::Button::buttonDown);
    EXPECT_EQ (shownState (button), 1);
    input.release (button, { 5, 5 });
    EXPECT_EQ (counter.clicks, 1);

    input.press (button, { 5, 5 });
    EXPECT_EQ (shownState (button), 2);
    input.release (button, { 5, 5 });
    EXPECT_EQ (counter.clicks, 2);
}

// Setting the parameter, group, dialog and panel makes the button bound. A right press then stays
// normal and, on release, opens a menu instead of clicking, so the toggle stays off. Left clicks,
// with or without ctrl, still click and open no menu.
TEST (SVGButton, aPopupPressOnABoundButtonOpensTheMidiLearnMenuInsteadOfClicking)
{
    tessaroon::test::FixtureProcessor processor;
    PluginParameters::DialogComponent dialog;
    PluginParameters::MidiControlComponent panel;

    SVGButton toggle ("autoSave");
    toggle.setClickingTogglesState (true);
    giveImages (toggle, { { 0, pureRed }, { 1, pureBlue }, { 4, pureGreen } });
    toggle.param = processor.getParam (tessaroon::test::FixtureProcessor::autoSaveIndex);
    toggle.group = &processor;
    toggle.dialog = &dialog;
    toggle.midiControlComponent = &panel;
    ASSERT_TRUE (toggle.isMidiLearnBound());

    ClickCounter counter;
    toggle.addListener (&counter);
    test::UserInput input (toggle, toggle.getBounds());

    input.press (toggle, { 5, 5 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (toggle.getState(), juce::Button::buttonNormal);
    input.release (toggle, { 5, 5 });
    // dismissAllActiveMenus returns true only if a menu was open, and closes it.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_EQ (counter.clicks, 0);
    EXPECT_FALSE (toggle.getToggleState());
    // Waits until the menu has really gone before the next clicks.
    ASSERT_TRUE (tessaroon::test::pumpUntil ([] { return ! juce::PopupMenu::dismissAllActiveMenus(); }, 10000));

    input.click (toggle, { 5, 5 });
    input.pause();
    input.click (toggle, { 5, 5 }, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (counter.clicks, 2);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST (SVGButton, aToggleRendersItsStatesAtEveryScale)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        juce::Component root;
        root.setBounds (0, 0, 200, 100);
        SVGButton toggle ("t");
        toggle.setClickingTogglesState (true);
        giveImages (toggle, { { 0, pureRed }, { 1, pureBlue }, { 4, pureGreen } });
        toggle.setTransform (juce::AffineTransform::scale (scale));
        root.addAndMakeVisible (toggle);
        test::UserInput input (root, root.getBounds());

        // (30, 20) is the centre of (10, 10, 40, 20); at scale 2 it becomes (60, 40).
        const auto centre = juce::Point<float> (30, 20) * scale;
        EXPECT_EQ (test::colourAt (root, centre.toInt()), pureRed) << scale;

        // Hover shows the over image, blue.
        input.move (root, centre);
        EXPECT_EQ (test::colourAt (root, centre.toInt()), pureBlue) << scale;

        input.click (root, centre);
        EXPECT_TRUE (toggle.getToggleState());
        // Moving away after the click leaves the on normal image, green.
        input.move (root, { 190, 90 });
        EXPECT_EQ (test::colourAt (root, centre.toInt()), pureGreen) << scale;

        toggle.setEnabled (false);
        // Disabled with no disabled image, the green image is drawn at 0.4 opacity.
        const auto dimmed = test::colourAt (root, centre.toInt());
        EXPECT_NEAR (dimmed.getFloatAlpha(), 0.4f, 0.01f) << scale;
        EXPECT_EQ (dimmed.withAlpha (1.0f), pureGreen) << scale;
    }
}

// The copy keeps the name, bounds, and new image and label objects with the same bounds and label
// text. It drops the toggle state, the toggling setting and the button text, and shows nothing
// until buttonStateChanged.
TEST (SVGButton, aCopyHasTheImagesAndLabelsButNothingElse)
{
    SVGButton source ("item");
    source.setStateLabel (0, std::make_unique<SVGLabel> ("itemLabel", ""));
    source.getStateLabel (0)->setBounds (12, 12, 30, 10);
    giveImages (source, { { 0, pureRed }, { 4, pureGreen } });
    source.setClickingTogglesState (true);
    source.setToggleState (true, juce::dontSendNotification);
    source.setButtonText ("text");
    ClickCounter counter;
    source.addListener (&counter);

    source.getStateLabel (0)->setText ("x", juce::dontSendNotification);

    SVGButton copy (source);
    EXPECT_EQ (copy.getName(), "item");
    EXPECT_EQ (copy.getBounds(), source.getBounds());
    EXPECT_EQ (shownState (copy), -1);
    EXPECT_FALSE (copy.getToggleState());
    EXPECT_FALSE (copy.getClickingTogglesState());
    EXPECT_TRUE (copy.getButtonText().isEmpty());

    for (const int state : { 0, 4 })
    {
        ASSERT_NE (copy.getStateImage (state), nullptr);
        // Different pointers: the copy owns its own images rather than sharing the source's.
        EXPECT_NE (copy.getStateImage (state), source.getStateImage (state));
        EXPECT_EQ (copy.getStateImage (state)->getBounds(), source.getStateImage (state)->getBounds());
    }

    EXPECT_EQ (copy.getStateImage (1), nullptr);
    ASSERT_NE (copy.getStateLabel (0), nullptr);
    EXPECT_EQ (copy.getStateLabel (0)->getBounds(), source.getStateLabel (0)->getBounds());
    EXPECT_EQ (copy.getStateLabel (0)->getText(), "x");

    copy.buttonStateChanged();
    EXPECT_EQ (shownState (copy), 0);
}

} // namespace
} // namespace zan
