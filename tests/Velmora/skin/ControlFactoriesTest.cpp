// The skin factories of the controls: what a skin's button, toggle, slider, dial and combo box
// elements become, and how they report to the skin's listener.

#include "SkinFixture.h"
#include "Velmora/widgets/SVGComboBoxPopUp.h"
#include "Velmora/widgets/SVGSlider.h"

#include "TestSupport.h"
#include "UserInput.h"

#include <gtest/gtest.h>

using namespace zan;
using namespace zan::test;

namespace
{

// Loads the skin into a recording editor and then sizes the editor. Tests pass a multiple of the
// document size to render the skin scaled.
struct Skin
{
    explicit Skin (const juce::String& text, int width, int height)
    {
        editor.loadSVG (text);
        editor.setSize (width, height);
    }

    // Declared before editor because the editor's constructor takes it.
    NullProcessor processor;
    RecordingEditor editor { processor };
};

/** Which states of a button have an image. */
std::vector<int> statesWithImages (const SVGButton& button)
{
    // States are checked from 0 up to numStates, so the list comes out in ascending order, ready
    // to compare with the expected vectors.
    std::vector<int> states;

    for (int state = 0; state < SVGButton::numStates; ++state)
        if (button.getStateImage (state) != nullptr)
            states.push_back (state);

    return states;
}

struct StatesCase
{
    const char* body;
    std::vector<int> states;
};

TEST (ControlFactories, buttonAndToggleLooksComeFromTheirChildren)
{
    // In these expectations a button's off, over, down and disabled looks land in states 0 to 3. A
    // toggle's looks inside its on group land 4 higher, e.g. the last case's nested on and
    // disabled give 6 and 7. The "off" nested inside that on group gets no state.
    const StatesCase cases[] = {
        // A button's down look is a child whose id starts with "on" exactly.
        { R"(<g id="b;button"><g id="off"><rect x="1" y="1" width="9" height="9"/></g><g id="on"><rect x="1" y="1" width="9" height="9"/></g>
             <g id="Over_2_"><rect x="1" y="1" width="9" height="9"/></g><g id="disabled"><rect x="1" y="1" width="9" height="9"/></g></g>)",
          { 0, 1, 2, 3 } },
        { R"(<g id="b;button"><g id="off"><rect x="1" y="1" width="9" height="9"/></g><g id="On"><rect x="1" y="1" width="9" height="9"/></g></g>)",
          { 0 } },
        // Without "off" the whole drawing is the normal look.
        { R"(<g id="b;button"><g id="over"><rect x="1" y="1" width="9" height="9"/></g></g>)", { 0, 1 } },
        // Toggles: looks inside "on" and "off" groups, groups themselves as normal looks, any case.
        { R"(<g id="t;toggle"><g id="On"><rect x="1" y="1" width="9" height="9"/></g><g id="off"><rect x="1" y="1" width="9" height="9"/>
             <g id="over"><rect x="1" y="1" width="9" height="9"/></g></g></g>)",
          { 0, 1, 4 } },
        { R"(<g id="t;toggle"><g id="on"><g id="off"><rect x="1" y="1" width="9" height="9"/></g><g id="on"><rect x="1" y="1" width="9" height="9"/></g>
             <g id="disabled"><rect x="1" y="1" width="9" height="9"/></g></g><g id="over"><rect x="1" y="1" width="9" height="9"/></g>
             <g id="disabled"><rect x="1" y="1" width="9" height="9"/></g></g>)",
          { 1, 3, 4, 6, 7 } },
    };

    for (const auto& c : cases)
    {
        Skin skin (tinySkin (c.body), 100, 50);
        // Toggle bodies never contain "button", so this picks "b" for buttons and "t" for toggles.
        auto* button = skin.editor.findWidget<SVGButton> (juce::String (c.body).contains ("button") ? "b" : "t");
        ASSERT_NE (button, nullptr) << c.body;
        EXPECT_EQ (statesWithImages (*button), c.states) << c.body;
    }
}

TEST (ControlFactories, aButtonWithoutOffShowsItsWholeDrawingAsItsNormalLook)
{
    Skin skin (tinySkin (R"(<g id="b;button"><rect x="10" y="10" width="10" height="10" fill="#ff0000"/>
                              <g id="over"><rect x="30" y="10" width="10" height="10" fill="#0000ff"/></g>
                              <g id="On"><rect x="50" y="10" width="10" height="10" fill="#00ff00"/></g></g>)"),
               100, 50);
    auto* button = skin.editor.findWidget<SVGButton> ("b");
    ASSERT_NE (button, nullptr);
    // The bounds cover every child, from the red rectangle at x 10 to the end of the green one at
    // x 60.
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (10, 10, 50, 10));

    // All three rectangles show in the normal state, because the whole drawing, including the over
    // and On groups, is the normal look.
    for (const auto& [place, colour] : { std::pair (juce::Point<int> (15, 15), 0xffff0000u),
                                         std::pair (juce::Point<int> (35, 15), 0xff0000ffu),
                                         std::pair (juce::Point<int> (55, 15), 0xff00ff00u) })
        EXPECT_EQ (colourAt (skin.editor, place).getARGB(), colour) << place.toString();
}

TEST (ControlFactories, aToggleWithoutOffHasNoBoundsAndCannotBeClicked)
{
    Skin skin (tinySkin (R"(<g id="t;toggle"><g id="on"><rect x="1" y="1" width="9" height="9"/></g></g>)"), 100, 50);
    auto* toggle = skin.editor.findWidget<SVGButton> ("t");
    ASSERT_NE (toggle, nullptr);
    EXPECT_TRUE (toggle->getBounds().isEmpty());
    // Even with empty bounds, the toggle still toggles its state when clicked.
    EXPECT_TRUE (toggle->getClickingTogglesState());
}

TEST (ControlFactories, aToggleShowsItsLooksOnHoverClickAndDisablingAtEveryScale)
{
    const auto red = juce::Colour (0xffff0000), blue = juce::Colour (0xff0000ff), green = juce::Colour (0xff00ff00);

    struct ToggleSkin
    {
        juce::String text;
        juce::Point<int> documentSize;
        const char* name;
        juce::Rectangle<int> bounds;
    };

    // The tiny skin's off group holds a red normal look and a blue over look; its on group is
    // green.
    const ToggleSkin skins[] = {
        { tinySkin (R"(<g id="t;toggle">
                         <g id="off"><g id="off_1_"><rect x="40" y="20" width="20" height="10" fill="#ff0000"/></g>
                                     <g id="over"><rect x="40" y="20" width="20" height="10" fill="#0000ff"/></g></g>
                         <g id="on"><rect x="40" y="20" width="20" height="10" fill="#00ff00"/></g></g>)"),
          { 100, 50 }, "t", { 40, 20, 20, 10 } },
        { fixtureSkin(), { 200, 100 }, "play", { 110, 40, 20, 12 } },
    };

    for (const auto& toggleSkin : skins)
    {
        for (const int scale : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (toggleSkin.name) + " at " + juce::String (scale));
            Skin skin (toggleSkin.text, toggleSkin.documentSize.x * scale, toggleSkin.documentSize.y * scale);
            auto& editor = skin.editor;
            UserInput input (editor, editor.getBounds());
            auto* toggle = editor.findWidget<SVGButton> (toggleSkin.name);
            ASSERT_NE (toggle, nullptr);
            // The bounds stay in document units at both scales. Pixels, however, are read in the
            // editor at centre × scale, e.g. (50, 25) becomes (100, 50) at scale 2.
            EXPECT_EQ (toggle->getBounds(), toggleSkin.bounds);

            const auto centre = toggleSkin.bounds.getCentre() * scale;
            EXPECT_EQ (colourAt (editor, centre), red);

            input.move (editor, centre.toFloat());
            EXPECT_EQ (colourAt (editor, centre), blue);

            input.click (editor, centre.toFloat());
            EXPECT_TRUE (toggle->getToggleState());
            // Moving the mouse away takes it off the toggle, so the green on look shows rather
            // than an over look.
            input.move (editor, { 2.0f, 2.0f });
            EXPECT_EQ (colourAt (editor, centre), green);
            // Exactly one callback reaches the editor: the click's.
            EXPECT_EQ (editor.calls, juce::StringArray ("buttonClicked " + juce::String (toggleSkin.name)));

            // Disabled while on, without a disabled look: the on look at 40 %.
            toggle->setEnabled (false);
            // The toggle's own snapshot is in its local coordinates; (10, 5) lies inside both the
            // 20 × 10 and the 20 × 12 toggle.
            const auto dimmed = toggle->createComponentSnapshot (toggle->getLocalBounds()).getPixelAt (10, 5);
            EXPECT_NEAR (dimmed.getFloatAlpha(), 0.4f, 0.01f);
            EXPECT_EQ (dimmed.withAlpha (1.0f), green);
        }
    }
}

TEST (ControlFactories, slidersDialsAndComboBoxesTakeTheirPartsFromTheSkin)
{
    // At 200 × 100 the editor matches the fixture document's size, so editor and document
    // coordinates are the same.
    Skin skin (fixtureSkin(), 200, 100);
    auto& editor = skin.editor;

    auto* gain = editor.findWidget<SVGSlider> ("playGain");
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (gain->getSliderStyle(), SVGSlider::linearHorizontal);
    EXPECT_NE (gain->getTrack(), nullptr);
    EXPECT_NE (gain->getFill(), nullptr);
    EXPECT_NE (gain->getThumb(), nullptr);
    ASSERT_NE (gain->getValueLabel(), nullptr);
    EXPECT_EQ (gain->getValueLabel()->getName(), "playGainLabel");
    // A linear slider has no increment button; the inc/dec slider below, for its part, has no
    // track.
    EXPECT_EQ (gain->getIncButton(), nullptr);

    auto* bars = editor.findWidget<SVGSlider> ("recBars");
    ASSERT_NE (bars, nullptr);
    EXPECT_EQ (bars->getSliderStyle(), SVGSlider::incDecButtons);
    ASSERT_NE (bars->getIncButton(), nullptr);
    ASSERT_NE (bars->getDecButton(), nullptr);
    EXPECT_EQ (bars->getIncButton()->getName(), "recBarsInc");
    EXPECT_EQ (bars->getDecButton()->getName(), "recBarsDec");
    EXPECT_EQ (bars->getTrack(), nullptr);

    auto* tag = editor.findWidget<SVGComboBox> ("tag");
    ASSERT_NE (tag, nullptr);
    // The combo box's bounds come from the skin's own layout, here 44 × 14 at (148, 8).
    EXPECT_EQ (tag->getBounds(), juce::Rectangle<int> (148, 8, 44, 14));
    ASSERT_NE (tag->getFoldedButton(), nullptr);
    EXPECT_EQ (tag->getFoldedButton()->getName(), "tagFolded");
}

TEST (ControlFactories, onlyTopLevelControlsReportToTheSkinsListener)
{
    Skin skin (fixtureSkin(), 200, 100);
    auto& editor = skin.editor;
    UserInput input (editor, editor.getBounds());

    auto* bars = editor.findWidget<SVGSlider> ("recBars");
    // After the range is set, one click on the slider's increment button moves the value to 2.
    bars->setRange (1, 16, 1);
    input.click (editor, { 143.0f, 60.0f });
    EXPECT_EQ (bars->getValue(), 2.0);

    auto* tag = editor.findWidget<SVGComboBox> ("tag");
    tag->addItem ("one", 1);
    tag->addItem ("two", 2);
    // Without the pause, this click would be counted with the slider click just before it.
    input.pause();
    input.click (editor, { 170.0f, 15.0f });
    ASSERT_TRUE (tag->isPopupOpen());
    input.pause();
    // The list lives inside the popup, so the point goes from list coordinates to screen
    // coordinates and then to the editor's. The expected result is the second item, id 2.
    input.click (editor, tag->getPopup()->getList().localPointToGlobal (juce::Point<float> (20.0f, 12.0f)) - editor.getScreenPosition().toFloat());
    EXPECT_EQ (tag->getSelectedId(), 2);
    // The change notification is asynchronous, so messages are pumped until the editor records it.
    EXPECT_TRUE (tessaroon::test::pumpUntil ([&] { return editor.calls.contains ("comboBoxChanged tag"); }, 5000));

    // The slider reports its own change, but its increment button and the combo's folded button
    // send no buttonClicked to the skin's listener.
    EXPECT_TRUE (editor.calls.contains ("sliderValueChanged recBars"));
    EXPECT_FALSE (editor.calls.contains ("buttonClicked recBarsInc"));
    EXPECT_FALSE (editor.calls.contains ("buttonClicked tagFolded"));
}

} // namespace
