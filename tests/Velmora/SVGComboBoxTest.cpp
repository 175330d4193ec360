/*
 * Tests the skinned combo box: selecting by id or text, how change notifications are delivered,
 * where the open list and its drawing are placed, and mouse and key input. Each test builds a
 * ComboRig, which is a box with three items inside a recording skin root. The test then drives it
 * either by direct calls or through UserInput, which sends events through the window's peer, so
 * hit testing, drag capture and click counting behave as in a real window. A pause between clicks
 * keeps two clicks from counting as one double click.
 */
#include "SkinFixture.h"
#include "SkinPieces.h"
#include "SVGComboBox.h"
#include "SVGComboBoxPopUp.h"
#include "TestSupport.h"
#include "UserInput.h"

#include <gtest/gtest.h>

namespace zan
{
namespace
{

using Rect = juce::Rectangle<int>;
using Point = juce::Point<int>;

// Counts comboBoxChanged callbacks, so a test can tell whether a change was reported and how many
// times.
struct ChangeCounter : public SVGComboBox::Listener
{
    void comboBoxChanged (SVGComboBox*) override { ++changes; }
    int changes = 0;
};

/** A button as the skin factories build it: images per state over one rectangle, a label on
    state 0, parts moved inside the button. */
std::unique_ptr<SVGButton> skinButton (const juce::String& name, Rect area, std::map<int, juce::Colour> states)
{
    auto button = std::make_unique<SVGButton> (name);

    // Each state in the map gets a rectangle of its colour over the same area, so state images
    // differ only by colour, e.g. the rig's item button is red in state 0, blue in 1 and green in
    // 4.
    for (const auto& [state, colour] : states)
        button->setStateImage (state, test::rectangle (area, colour));

    auto label = std::make_unique<SVGLabel> (name + "Label", juce::String());
    label->setBounds (area);
    button->setStateLabel (0, std::move (label));
    button->setBounds (area);
    // The parts were built in root coordinates; this makes them relative to the button's top-left
    // corner, which is where the button's bounds are set just above.
    button->makeStatePartsRelative (area.getPosition());
    button->buttonStateChanged();
    return button;
}

/** The combo box of the examples in a 400 x 300 root: folded (100,50,80,20); open drawing with
    top (100,50,80,10), centre (100,60,80,4), item (100,62,80,20), bottom (100,84,80,6). */
struct ComboRig
{
    // The default items are a, b and c with ids 1 to 3. The drawables are passed as a null first
    // argument, then top, centre and bottom pieces, then the folded button and the item button
    // whose looks the list entries take.
    explicit ComboRig (std::initializer_list<std::pair<const char*, int>> items = { { "a", 1 }, { "b", 2 }, { "c", 3 } })
    {
        root.setBounds (0, 0, 400, 300);
        box.setDrawables (nullptr, test::rectangle ({ 100, 50, 80, 10 }), test::rectangle ({ 100, 60, 80, 4 }),
                          test::rectangle ({ 100, 84, 80, 6 }),
                          skinButton ("tagFolded", { 100, 50, 80, 20 }, { { 0, juce::Colours::grey } }),
                          skinButton ("tagItem", { 100, 62, 80, 20 },
                                      { { 0, juce::Colours::red }, { 1, juce::Colours::blue }, { 4, juce::Colours::green } }));
        root.addAndMakeVisible (box);

        for (const auto& [text, id] : items)
            box.addItem (text, id);

        // Registers the counter, so every change notification the box sends increments
        // counter.changes.
        box.addListener (&counter);
    }

    /** Where the k-th list entry (from 1) lies in the root while the list shows from its top. */
    static juce::Point<float> entry (int k) { return { 140.0f, 35.0f + 2.0f + 22.0f * (float) (k - 1) + 10.0f }; }

    // folded is the centre of the folded button (100, 50, 80, 20). entry(k) starts from the list's
    // top at y 35, adds the 2 px before the first entry and 22 px per entry, then 10 px to reach
    // the middle of a 20-high entry, so entry(3) is (140, 91).
    static constexpr juce::Point<float> folded { 140.0f, 60.0f };

    // The processor is declared before root because root's constructor takes it; box is declared
    // after root and is added to it in the constructor.
    test::NullProcessor processor;
    test::RecordingEditor root { processor };
    SVGComboBox box { "tag" };
    ChangeCounter counter;
};

TEST (SVGComboBox, selectingShowsTheItemAndNotifiesOnceLaterOrAtOnce)
{
    ComboRig rig;
    // With dontSendNotification the text and id change at once, but the pump that follows shows no
    // callback ever arrives.
    rig.box.setSelectedId (2, juce::dontSendNotification);
    EXPECT_EQ (rig.box.getText(), "b");
    EXPECT_EQ (rig.box.getSelectedId(), 2);
    tessaroon::test::pumpMessages (30);
    EXPECT_EQ (rig.counter.changes, 0);

    // Two asynchronous notifications sent before the message loop runs are delivered as a single
    // callback, so the count goes from 0 to 1, not 2.
    rig.box.setSelectedId (1, juce::sendNotification);
    rig.box.setSelectedId (3, juce::sendNotification);
    EXPECT_EQ (rig.counter.changes, 0);
    EXPECT_TRUE (tessaroon::test::pumpUntil ([&] { return rig.counter.changes > 0; }, 5000));
    tessaroon::test::pumpMessages (30);
    EXPECT_EQ (rig.counter.changes, 1);

    // sendNotificationSync calls the listener before setSelectedId returns, so no pumping is
    // needed here.
    rig.box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (rig.counter.changes, 2);
}

TEST (SVGComboBox, textsAndUnknownIdsSelectNothingButStayShown)
{
    ComboRig rig;
    // Text that matches no item is still shown, and the selected id reads 0.
    rig.box.setText ("zzz", juce::dontSendNotification);
    EXPECT_EQ (rig.box.getText(), "zzz");
    EXPECT_EQ (rig.box.getSelectedId(), 0);

    rig.box.setText ("a", juce::dontSendNotification);
    EXPECT_EQ (rig.box.getSelectedId(), 1);

    // An unknown id clears the selection to 0 but leaves the previous text "a" on show.
    rig.box.setSelectedId (99, juce::dontSendNotification);
    EXPECT_EQ (rig.box.getText(), "a");
    EXPECT_EQ (rig.box.getSelectedId(), 0);

    rig.box.setSelectedId (2, juce::dontSendNotification);
    // clear removes every item but keeps the shown text "b".
    rig.box.clear (juce::dontSendNotification);
    EXPECT_EQ (rig.box.getText(), "b");
    EXPECT_EQ (rig.box.getNumItems(), 0);
}

TEST (SVGComboBox, theOpenListReproducesTheSkinsOpenDrawingAroundTheFoldedButton)
{
    ComboRig rig;
    // The box is 2 px larger on every side than its folded button (100, 50, 80, 20).
    EXPECT_EQ (rig.box.getBounds(), Rect (98, 48, 84, 24));

    rig.box.showPopup();
    auto* popup = rig.box.getPopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getParentComponent(), &rig.root);
    // The popup is a child of the skin root and covers all of it (400 × 300), not just the area
    // under the list.
    EXPECT_EQ (popup->getBounds(), Rect (0, 0, 400, 300));

    auto& list = popup->getList();
    ASSERT_EQ (list.buttons.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ (list.buttons[k]->getPosition(), Point (0, 2 + 22 * (int) k)) << k;
    // Entries start 2 px down and are 22 px apart, so the three-item list is 2 + 3 × 22 = 68 high.
    EXPECT_EQ (list.getHeight(), 68);
    EXPECT_EQ (list.buttons[1]->getButtonText(), "b");

    const auto& pieces = popup->getPieces();
    // The open drawing is one top piece, 23 centre pieces and one bottom piece. The centre pieces
    // run from y 35 (pieces[1]) down to 103 (pieces[23] ends there), the same span as the 68-high
    // viewport.
    ASSERT_EQ (pieces.size(), 1u + 23u + 1u);
    EXPECT_EQ (pieces.front()->getPosition(), Point (100, 26));
    EXPECT_EQ (pieces[1]->getBounds(), Rect (100, 35, 82, 5));
    EXPECT_EQ (pieces[23]->getBounds(), Rect (100, 101, 82, 2));
    EXPECT_EQ (pieces.back()->getPosition(), Point (100, 101));
    EXPECT_EQ (popup->getViewport().getBounds(), Rect (100, 35, 80, 68));
}

TEST (SVGComboBox, pressDragReleaseOrTwoClicksSelectTheEntryUnderTheMouse)
{
    // The same selection is made twice: once with one press, drag and release, and once with two
    // separate clicks.
    for (const bool dragging : { true, false })
    {
        ComboRig rig;
        test::UserInput input (rig.root, rig.root.getBounds());

        if (dragging)
        {
            input.press (rig.root, ComboRig::folded);
            EXPECT_TRUE (rig.box.isPopupOpen());
            input.drag (rig.root, ComboRig::entry (3));
            input.release (rig.root, ComboRig::entry (3));
        }
        else
        {
            input.click (rig.root, ComboRig::folded);
            EXPECT_TRUE (rig.box.isPopupOpen());
            // Without this pause, the second click would come 20 ms after the first and be counted
            // with it.
            input.pause();
            input.click (rig.root, ComboRig::entry (3));
        }

        EXPECT_FALSE (rig.box.isPopupOpen()) << dragging;
        EXPECT_EQ (rig.box.getSelectedId(), 3) << dragging;
        EXPECT_EQ (rig.box.getText(), "c") << dragging;
        // Once closed, the popup is no longer a child of the root.
        EXPECT_EQ (rig.root.getIndexOfChildComponent (rig.box.getPopup()), -1);
    }
}

TEST (SVGComboBox, releasesOffTheEntriesAndClicksOutsideTheListCloseWithoutAChange)
{
    // y 80 falls in the 2 px gap between entry 2 (y 59 to 79) and entry 3 (from 81). (300, 200) is
    // outside the list altogether.
    const juce::Point<float> places[] = { { 140.0f, 35.0f + 45.0f }, { 300.0f, 200.0f } };

    for (const auto place : places)
    {
        ComboRig rig;
        rig.box.setSelectedId (1, juce::dontSendNotification);
        test::UserInput input (rig.root, rig.root.getBounds());

        input.press (rig.root, ComboRig::folded);
        input.drag (rig.root, place);
        input.release (rig.root, place);
        EXPECT_FALSE (rig.box.isPopupOpen()) << place.toString();
        EXPECT_EQ (rig.box.getSelectedId(), 1) << place.toString();

        input.pause();
        input.click (rig.root, ComboRig::folded);
        input.pause();
        input.click (rig.root, place);
        EXPECT_FALSE (rig.box.isPopupOpen()) << place.toString();
        EXPECT_EQ (rig.box.getSelectedId(), 1) << place.toString();
        // Neither way of closing sends a notification, even once the message loop has run.
        tessaroon::test::pumpMessages (30);
        EXPECT_EQ (rig.counter.changes, 0);
    }
}

TEST (SVGComboBox, anEntrySelectsTheIdOfItsItem)
{
    ComboRig rig ({ { "ten", 10 }, { "twenty", 20 }, { "thirty", 30 } });
    test::UserInput input (rig.root, rig.root.getBounds());
    input.click (rig.root, ComboRig::folded);
    input.pause();
    input.click (rig.root, ComboRig::entry (2));
    // The second entry selects its item's id, 20, not its position.
    EXPECT_EQ (rig.box.getSelectedId(), 20);
    EXPECT_EQ (rig.box.getText(), "twenty");
}

TEST (SVGComboBox, arrowKeysStepThroughTheItemsAndReturnOpens)
{
    ComboRig rig;
    test::UserInput input (rig.root, rig.root.getBounds());
    ASSERT_TRUE (input.focus (rig.box));

    // With nothing selected, up leaves the id at 0 but still reports the key as used; down then
    // selects the first item.
    EXPECT_TRUE (input.key (test::UserInput::keyCode (juce::KeyPress::upKey)));
    EXPECT_EQ (rig.box.getSelectedId(), 0);
    EXPECT_TRUE (input.key (test::UserInput::keyCode (juce::KeyPress::downKey)));
    EXPECT_EQ (rig.box.getSelectedId(), 1);
    EXPECT_TRUE (input.key (test::UserInput::keyCode (juce::KeyPress::rightKey)));
    EXPECT_TRUE (input.key (test::UserInput::keyCode (juce::KeyPress::downKey)));
    EXPECT_TRUE (input.key (test::UserInput::keyCode (juce::KeyPress::downKey)));
    // The right key is also used, and after it and two downs the selection is at id 3, the last
    // item.
    EXPECT_EQ (rig.box.getSelectedId(), 3);

    EXPECT_FALSE (rig.box.isPopupOpen());
    EXPECT_TRUE (input.key (test::UserInput::keyCode (juce::KeyPress::returnKey)));
    EXPECT_TRUE (rig.box.isPopupOpen());
    // A letter with no meaning to the box is not used, so key returns false.
    EXPECT_FALSE (input.key (test::UserInput::keyCode ('x')));
}

TEST (SVGComboBox, aBoxWithoutItsOpenPiecesOrOutsideASkinRootStaysFolded)
{
    ComboRig rig;
    SVGComboBox bare ("bare");
    // This box has no top, centre or bottom pieces, so showPopup leaves it folded.
    bare.setDrawables (nullptr, nullptr, nullptr, nullptr, skinButton ("bareFolded", { 10, 200, 80, 20 }, { { 0, juce::Colours::grey } }),
                       skinButton ("bareItem", { 10, 200, 80, 20 }, { { 0, juce::Colours::red } }));
    bare.addItem ("a", 1);
    rig.root.addAndMakeVisible (bare);
    bare.showPopup();
    EXPECT_FALSE (bare.isPopupOpen());

    juce::Component plainParent;
    // Moving rig.box under a plain component takes it out of the skin root; from there showPopup
    // does not open.
    plainParent.addAndMakeVisible (rig.box);
    rig.box.showPopup();
    EXPECT_FALSE (rig.box.isPopupOpen());
}

} // namespace
} // namespace zan
