/*
 * Checks SVGComboBox: selecting by id or text, and when listeners hear it, whether later, at once
 * or not at all. Further tests cover the open list rebuilt from the skin's open pieces around the
 * folded button, selecting by mouse and keys, and the cases where the box cannot open. ComboRig
 * builds a box by hand in a RecordingEditor root and counts its notifications. SkinnedCombo
 * instead loads comboSkin at a chosen scale, optionally inside a layer, and finds the box by name,
 * so placement can be compared across scales.
 */
#include "SkinFixture.h"
#include "SkinPieces.h"
#include "Velmora/widgets/SVGComboBox.h"
#include "Velmora/widgets/SVGComboBoxPopUp.h"
#include "Velmora/skin/SVGComponent.h"
#include "TestSupport.h"
#include "UserInput.h"

#include <gtest/gtest.h>

namespace zan
{
namespace
{

using Rect = juce::Rectangle<int>;
using Point = juce::Point<int>;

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

    for (const auto& [state, colour] : states)
        button->setStateImage (state, test::rectangle (area, colour));

    auto label = std::make_unique<SVGLabel> (name + "Label", juce::String());
    label->setBounds (area);
    button->setStateLabel (0, std::move (label));
    button->setBounds (area);
    button->makeStatePartsRelative (area.getPosition());
    button->buttonStateChanged();
    return button;
}

/** The combo box of the examples in a 400 x 300 root: folded (100,50,80,20); open drawing with
    top (100,50,80,10), centre (100,60,80,4), item (100,62,80,20), bottom (100,84,80,6). */
struct ComboRig
{
    // The box is put into the root before items are added, since it needs a skin root to open its
    // list. The listener is added last, so setup is not counted.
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

        box.addListener (&counter);
    }

    /** Where the k-th list entry (from 1) lies in the root while the list shows from its top. */
    static juce::Point<float> entry (int k) { return { 140.0f, 35.0f + 2.0f + 22.0f * (float) (k - 1) + 10.0f }; }

    // Centre of the folded button (100, 50, 80, 20).
    static constexpr juce::Point<float> folded { 140.0f, 60.0f };

    test::NullProcessor processor;
    // Built from `processor`, which is declared before it.
    test::RecordingEditor root { processor };
    SVGComboBox box { "tag" };
    ChangeCounter counter;
};

TEST (SVGComboBox, selectingShowsTheItemAndNotifiesOnceLaterOrAtOnce)
{
    ComboRig rig;
    rig.box.setSelectedId (2, juce::dontSendNotification);
    EXPECT_EQ (rig.box.getText(), "b");
    EXPECT_EQ (rig.box.getSelectedId(), 2);
    tessaroon::test::pumpMessages (30);
    EXPECT_EQ (rig.counter.changes, 0);

    // Two asynchronous selections in a row give one notification, and only after the message loop
    // runs.
    rig.box.setSelectedId (1, juce::sendNotification);
    rig.box.setSelectedId (3, juce::sendNotification);
    EXPECT_EQ (rig.counter.changes, 0);
    EXPECT_TRUE (tessaroon::test::pumpUntil ([&] { return rig.counter.changes > 0; }, 5000));
    tessaroon::test::pumpMessages (30);
    EXPECT_EQ (rig.counter.changes, 1);

    // A synchronous selection notifies before setSelectedId returns.
    rig.box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (rig.counter.changes, 2);
}

TEST (SVGComboBox, textsAndUnknownIdsSelectNothingButStayShown)
{
    ComboRig rig;
    // Unknown text is shown but selects no item: id 0.
    rig.box.setText ("zzz", juce::dontSendNotification);
    EXPECT_EQ (rig.box.getText(), "zzz");
    EXPECT_EQ (rig.box.getSelectedId(), 0);

    rig.box.setText ("a", juce::dontSendNotification);
    EXPECT_EQ (rig.box.getSelectedId(), 1);

    // An unknown id clears the selection but leaves the shown text as it was.
    rig.box.setSelectedId (99, juce::dontSendNotification);
    EXPECT_EQ (rig.box.getText(), "a");
    EXPECT_EQ (rig.box.getSelectedId(), 0);

    rig.box.setSelectedId (2, juce::dontSendNotification);
    // Clearing removes the items but keeps the last text shown.
    rig.box.clear (juce::dontSendNotification);
    EXPECT_EQ (rig.box.getText(), "b");
    EXPECT_EQ (rig.box.getNumItems(), 0);
}

TEST (SVGComboBox, theOpenListReproducesTheSkinsOpenDrawingAroundTheFoldedButton)
{
    ComboRig rig;
    // The box's bounds are the folded button's (100, 50, 80, 20) grown by 2 on each side.
    EXPECT_EQ (rig.box.getBounds(), Rect (98, 48, 84, 24));

    rig.box.showPopup();
    auto* popup = rig.box.getPopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getParentComponent(), &rig.root);
    // The popup fills the whole 400 x 300 root and is a child of it, not of the box.
    EXPECT_EQ (popup->getBounds(), Rect (0, 0, 400, 300));

    auto& list = popup->getList();
    ASSERT_EQ (list.buttons.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ (list.buttons[k]->getPosition(), Point (0, 2 + 22 * (int) k)) << k;
    EXPECT_EQ (list.getHeight(), 68);
    EXPECT_EQ (list.buttons[1]->getButtonText(), "b");

    const auto& pieces = popup->getPieces();
    // One top piece, 23 centre pieces and one bottom piece.
    ASSERT_EQ (pieces.size(), 1u + 23u + 1u);
    EXPECT_EQ (pieces.front()->getPosition(), Point (100, 26));
    EXPECT_EQ (pieces[1]->getBounds(), Rect (100, 35, 82, 5));
    EXPECT_EQ (pieces[23]->getBounds(), Rect (100, 101, 82, 2));
    EXPECT_EQ (pieces.back()->getPosition(), Point (100, 101));
    // The viewport's 68 matches the list height; its bottom at 103 is where the last piece, at 101
    // and 2 high, ends.
    EXPECT_EQ (popup->getViewport().getBounds(), Rect (100, 35, 80, 68));
}

// Both ways select the third entry, close the list and take the popup out of the root.
TEST (SVGComboBox, pressDragReleaseOrTwoClicksSelectTheEntryUnderTheMouse)
{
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
            input.pause();
            input.click (rig.root, ComboRig::entry (3));
        }

        EXPECT_FALSE (rig.box.isPopupOpen()) << dragging;
        EXPECT_EQ (rig.box.getSelectedId(), 3) << dragging;
        EXPECT_EQ (rig.box.getText(), "c") << dragging;
        EXPECT_EQ (rig.root.getIndexOfChildComponent (rig.box.getPopup()), -1);
    }
}

TEST (SVGComboBox, releasesOffTheEntriesAndClicksOutsideTheListCloseWithoutAChange)
{
    // y = 80 falls in the 2-pixel gap between entry 2 (59..79) and entry 3 (81..101). (300, 200)
    // is well outside the list.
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
        tessaroon::test::pumpMessages (30);
        EXPECT_EQ (rig.counter.changes, 0);
    }
}

TEST (SVGComboBox, anEntrySelectsTheIdOfItsItem)
{
    // Ids that differ from the positions show that an entry maps to its item's id, not its place.
    ComboRig rig ({ { "ten", 10 }, { "twenty", 20 }, { "thirty", 30 } });
    test::UserInput input (rig.root, rig.root.getBounds());
    input.click (rig.root, ComboRig::folded);
    input.pause();
    input.click (rig.root, ComboRig::entry (2));
    EXPECT_EQ (rig.box.getSelectedId(), 20);
    EXPECT_EQ (rig.box.getText(), "twenty");
}

TEST (SVGComboBox, arrowKeysStepThroughTheItemsAndReturnOpens)
{
    ComboRig rig;
    test::UserInput input (rig.root, rig.root.getBounds());
    ASSERT_TRUE (input.focus (rig.box));

    // Up with nothing selected selects nothing. The key is still reported as handled.
    EXPECT_TRUE (input.key (test::UserInput::keyCode (juce::KeyPress::upKey)));
    EXPECT_EQ (rig.box.getSelectedId(), 0);
    EXPECT_TRUE (input.key (test::UserInput::keyCode (juce::KeyPress::downKey)));
    EXPECT_EQ (rig.box.getSelectedId(), 1);
    EXPECT_TRUE (input.key (test::UserInput::keyCode (juce::KeyPress::rightKey)));
    // The two downs after the right key end at the third item.
    EXPECT_TRUE (input.key (test::UserInput::keyCode (juce::KeyPress::downKey)));
    EXPECT_TRUE (input.key (test::UserInput::keyCode (juce::KeyPress::downKey)));
    EXPECT_EQ (rig.box.getSelectedId(), 3);

    EXPECT_FALSE (rig.box.isPopupOpen());
    EXPECT_TRUE (input.key (test::UserInput::keyCode (juce::KeyPress::returnKey)));
    EXPECT_TRUE (rig.box.isPopupOpen());
    // A letter key is not handled by the box.
    EXPECT_FALSE (input.key (test::UserInput::keyCode ('x')));
}

TEST (SVGComboBox, aBoxWithoutItsOpenPiecesOrOutsideASkinRootStaysFolded)
{
    ComboRig rig;
    SVGComboBox bare ("bare");
    // Without top, centre and bottom pieces the box has no open drawing, so showPopup leaves it
    // folded.
    bare.setDrawables (nullptr, nullptr, nullptr, nullptr, skinButton ("bareFolded", { 10, 200, 80, 20 }, { { 0, juce::Colours::grey } }),
                       skinButton ("bareItem", { 10, 200, 80, 20 }, { { 0, juce::Colours::red } }));
    bare.addItem ("a", 1);
    rig.root.addAndMakeVisible (bare);
    bare.showPopup();
    EXPECT_FALSE (bare.isPopupOpen());

    juce::Component plainParent;
    // Moving the rig's box under a plain component takes it off the skin root, and then it cannot
    // open either.
    plainParent.addAndMakeVisible (rig.box);
    rig.box.showPopup();
    EXPECT_FALSE (rig.box.isPopupOpen());
}

//==============================================================================
/** A 200 x 100 skin with one combo box, at the root or inside a layer; its folded label may
    have an edit field. Folded (60,40,60,12); open: top 3 high, centre 2, items 10, bottom 3. */
juce::String comboSkin (bool inLayer, bool editableLabel)
{
    // When requested, the label group goes inside the folded off group, with an editor group on
    // the same rectangle.
    const juce::String label = editableLabel ? R"(<g id="label"><rect x="60" y="40" width="60" height="12" fill="#333333"/>
                                                    <g id="editor"><rect x="60" y="40" width="60" height="12" fill="#555555"/></g></g>)"
                                             : "";
    const auto box = R"(<g id="tag;combobox"><g id="folded"><g id="off"><rect x="60" y="40" width="60" height="12" fill="#333333"/>)"
                     + label + R"(</g></g>
          <g id="open"><rect id="top" x="60" y="40" width="60" height="3" fill="#111111"/>
            <rect id="center" x="60" y="43" width="60" height="2" fill="#222222"/>
            <g id="list-item"><g id="off"><rect x="60" y="45" width="60" height="10" fill="#444444"/></g></g>
            <rect id="bottom" x="60" y="55" width="60" height="3" fill="#111111"/></g></g>)";
    // In a layer, the box sits inside a group with its own full-size background; otherwise it sits
    // straight under the root.
    const auto body = inLayer ? R"(<g id="panel;layer"><rect x="0" y="0" width="200" height="100" fill="#202020"/>)" + box + "</g>"
                              : box;

    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">
              <g id="Background"><rect x="0" y="0" width="200" height="100" fill="#101010"/></g>)"
           + body + "</svg>";
}

/** The combo box of comboSkin in a root of 200 x 100 times scale on the desktop. */
struct SkinnedCombo
{
    SkinnedCombo (bool inLayer, int scale, bool editableLabel = false)
    {
        root.loadSVG (comboSkin (inLayer, editableLabel));
        // Scales the whole root, so every piece's bounds in the root grow by `scale`.
        root.setSize (200 * scale, 100 * scale);
        auto* layer = root.findWidget<SVGComponent> ("panel");

        // The layer must be shown for its box to be reachable by clicks.
        if (layer != nullptr)
            layer->setVisible (true);

        box = layer != nullptr ? layer->findWidget<SVGComboBox> ("tag") : root.findWidget<SVGComboBox> ("tag");

        // Four items, ids 1..4; box stays null if the name was not found, which the tests assert
        // against.
        if (box != nullptr)
            for (const auto* text : { "a", "b", "c", "d" })
                box->addItem (text, box->getNumItems() + 1);
    }

    /** Where a component's area lies in the root. */
    juce::Rectangle<float> inRoot (juce::Component& part) const
    {
        // getLocalArea converts through every parent and transform, so scale and layer nesting are
        // both counted.
        return root.getLocalArea (&part, part.getLocalBounds().toFloat());
    }

    test::NullProcessor processor;
    test::RecordingEditor root { processor };
    test::UserInput input { root, { 100, 100, 200, 100 } };
    SVGComboBox* box = nullptr;
};

TEST (SVGComboBox, theListOpensOverTheFoldedButtonAtEveryScaleAlsoInsideALayer)
{
    // Where the folded button and the list's entries lie in the root at scale 1, in the root.
    std::vector<juce::Rectangle<float>> reference;

    for (const bool inLayer : { false, true })
    {
        for (const int scale : { 1, 2, 3 })
        {
            SCOPED_TRACE (juce::String (inLayer ? "in a layer" : "at the root") + " at " + juce::String (scale));
            SkinnedCombo combo (inLayer, scale);
            ASSERT_NE (combo.box, nullptr);
            combo.box->setSelectedId (2, juce::dontSendNotification);
            auto& folded = *combo.box->getFoldedButton();
            EXPECT_EQ (combo.inRoot (folded), juce::Rectangle<float> (60, 40, 60, 12) * (float) scale);

            combo.input.click (combo.root, combo.inRoot (folded).getCentre());
            ASSERT_TRUE (combo.box->isPopupOpen());
            auto* popup = combo.box->getPopup();
            EXPECT_EQ (popup->getParentComponent(), &combo.root);
            EXPECT_EQ (combo.inRoot (*popup), combo.root.getLocalBounds().toFloat());

            std::vector<juce::Rectangle<float>> placed { combo.inRoot (folded) };

            for (auto& entry : popup->getList().buttons)
                placed.push_back (combo.inRoot (*entry));

            // The first case, at the root at scale 1, fills the reference. Every later case,
            // inside a layer too, must equal it times the scale.
            if (reference.empty())
                reference = placed;

            ASSERT_EQ (placed.size(), reference.size());

            for (size_t k = 0; k < placed.size(); ++k)
                EXPECT_EQ (placed[k], reference[k] * (float) scale) << k;

            combo.input.pause();
            // placed[0] is the folded button, so placed[3] is the third entry, with id 3.
            combo.input.click (combo.root, placed[3].getCentre());
            EXPECT_FALSE (combo.box->isPopupOpen());
            EXPECT_EQ (combo.box->getSelectedId(), 3);
        }
    }
}

TEST (SVGComboBox, aClickOnAnEditableFoldedLabelEditsAndReturnTakesTheTypedText)
{
    struct Case
    {
        const char* typed;
        const char* text;
        int id;
    };

    // "drums" matches no item and leaves id 0; "c" matches the third item, id 3.
    const Case cases[] = { { "drums", "drums", 0 }, { "c", "c", 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        SkinnedCombo combo (false, 2, true);
        ASSERT_NE (combo.box, nullptr);
        combo.box->setSelectedId (1, juce::dontSendNotification);
        auto* label = combo.box->getFoldedButton()->getShownLabel();
        ASSERT_NE (label, nullptr);
        ASSERT_TRUE (label->isEditable());

        // A click on the folded label's text edits it instead of opening the list.
        combo.input.click (*label, label->getTextArea().toFloat().getCentre());
        EXPECT_FALSE (combo.box->isPopupOpen());
        auto* editor = label->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (tessaroon::test::pumpUntil ([editor] { return editor->hasKeyboardFocus (false); }, 5000));

        // Selects all the old text so the typed text replaces it.
        combo.input.key (test::UserInput::command ('a'));
        combo.input.type (c.typed);
        // Typing alone reports nothing; only Return commits.
        EXPECT_TRUE (combo.root.calls.isEmpty());
        combo.input.key (test::UserInput::keyCode (juce::KeyPress::returnKey));
        ASSERT_TRUE (tessaroon::test::pumpUntil ([&] { return ! combo.root.calls.isEmpty(); }, 5000));
        tessaroon::test::pumpMessages (30);

        // Exactly one change is reported, the editor is gone, and the list never opened.
        EXPECT_EQ (combo.root.calls, juce::StringArray ("comboBoxChanged tag"));
        EXPECT_EQ (combo.box->getText(), c.text);
        EXPECT_EQ (combo.box->getSelectedId(), c.id);
        EXPECT_EQ (label->getCurrentTextEditor(), nullptr);
        EXPECT_FALSE (combo.box->isPopupOpen());
    }
}

} // namespace
} // namespace zan
