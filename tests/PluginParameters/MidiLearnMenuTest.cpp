// The MIDI-learn menu of a parameter-bound button: its items, what each choice does to the
// group's bindings and the processor's learning slot, the group a binding is filed in, and
// clicks on bound and unbound buttons through a real window.

#include "MidiLearnRig.h"

#include <ParamButtons.h>
#include <PeerEvents.h>
#include <TestSupport.h>

using namespace PluginParameters;
using namespace tessaroon::test;

namespace
{
    using Items = std::vector<std::pair<int, juce::String>>;
    using Msg = juce::MidiMessage;

    struct MidiLearnMenu : ::testing::Test
    {
        // The constructor binds the click to autoSave on the rig's processor, so every test starts
        // with a bound button part.
        MidiLearnMenu() { rig.bind (click, rig.processor.getParam (FixtureProcessor::autoSaveIndex), rig.processor); }

        /** The group's bindings of autoSave, the bound parameter. */
        juce::Array<MidiControl*> autoSaveBindings()
        {
            // Bindings are matched by the parameter pointer they share with the click, which
            // leaves out other parameters' bindings held in the same list.
            juce::Array<MidiControl*> found;

            for (auto* control : rig.processor.midiControls)
                if (control->param == click.param)
                    found.add (control);

            return found;
        }

        MidiLearnRig rig;
        MidiLearnClick click;
    };

    bool sameBinding (const MidiControl& a, const MidiControl& b)
    {
        // This compares every field that describes a binding, but not the updated and finished
        // flags, which differ between a learning copy and the binding it copies.
        return a.param == b.param && a.minValue == b.minValue && a.maxValue == b.maxValue && a.isNote == b.isNote
            && a.toggle == b.toggle && a.number == b.number && a.channel == b.channel;
    }
}

TEST_F (MidiLearnMenu, offersAddThenEditAndDeleteForEachBindingOfTheParameter)
{
    // With no bindings the menu holds only Add, with id 1.
    EXPECT_EQ (itemsOf (click.buildMidiLearnMenu()), Items ({ { 1, "Add MidiLearn" } }));

    rig.addBinding (rig.processor, FixtureProcessor::autoSaveIndex, false, 7, 0);
    rig.addBinding (rig.processor, FixtureProcessor::recBarsIndex, false, 8, 0); // another parameter's
    rig.addBinding (rig.processor, FixtureProcessor::autoSaveIndex, true, 60, 3);

    const auto menu = click.buildMidiLearnMenu();
    // The recBars binding gets no items, so the ids stay consecutive: binding i of this parameter
    // gets Edit = 2i + 2 and Delete = 2i + 3, in the order the bindings were added.
    EXPECT_EQ (itemsOf (menu), Items ({ { 1, "Add MidiLearn" },
                                        { 2, "Edit MidiLearn Channel:0 Control:7" },
                                        { 3, "Delete MidiLearn Channel:0 Control:7" },
                                        { 4, "Edit MidiLearn Channel:3 Note:60" },
                                        { 5, "Delete MidiLearn Channel:3 Note:60" } }));
    // Every item is enabled and none is ticked.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        EXPECT_TRUE (it.getItem().isEnabled && ! it.getItem().isTicked);
}

TEST (MidiLearnClickDescription, namesChannelKindAndNumber)
{
    struct Case
    {
        bool isNote;
        int number, channel;
        const char* text;
    };

    FixtureProcessor processor;

    for (const auto& c : { Case { false, 7, 0, "Channel:0 Control:7" }, Case { true, 60, 0, "Channel:0 Note:60" },
                           Case { false, 127, 16, "Channel:16 Control:127" }, Case { true, 0, 3, "Channel:3 Note:0" } })
    {
        // Only isNote, number and channel vary here, and the description is built from exactly
        // those three: channel first, then Control or Note with the number.
        const MidiControl control (processor.getParam (FixtureProcessor::autoSaveIndex), false, true, c.isNote, false,
                                   c.number, c.channel);
        EXPECT_EQ (MidiLearnClick::getControlDescription (control), c.text);
    }
}

TEST_F (MidiLearnMenu, deleteRemovesThatBindingWhichStopsAtTheNextBlock)
{
    auto& controller = rig.addBinding (rig.processor, FixtureProcessor::autoSaveIndex, false, 7, 0);
    rig.addBinding (rig.processor, FixtureProcessor::autoSaveIndex, true, 60, 3);

    // Id 5 deletes the second autoSave binding, the note 60 on channel 3.
    click.handleMidiLearnMenuResult (5);

    // The deleted binding leaves the list at once but is only queued, and the next block does the
    // actual deletion.
    EXPECT_EQ (autoSaveBindings(), juce::Array<MidiControl*> ({ &controller }));
    EXPECT_EQ (rig.processor.midiControlsToDelete.size(), 1u);

    // From the next block on the note passes and drives nothing; the other binding still acts.
    EXPECT_EQ (rig.block ({ Msg::noteOn (3, 60, 1.0f) }).size(), 1u);
    EXPECT_FALSE (rig.processor.autoSave);
    // Controller 7 on channel 3 is still consumed, because the remaining binding's channel 0
    // matches any channel.
    EXPECT_TRUE (rig.block ({ Msg::controllerEvent (3, 7, 100) }).empty());
    EXPECT_TRUE (rig.processor.autoSave);
}

TEST_F (MidiLearnMenu, addLearnsAFreshBindingInThePanelShownAsynchronously)
{
    ChangeCounter messages (rig.dialog);

    // Add builds a fresh binding in the learning slot and points the panel at it, with no edited
    // binding and the processor as its group. It files nothing in the list yet.
    click.handleMidiLearnMenuResult (1);

    auto* learning = rig.processor.learningMidiControl;
    ASSERT_NE (learning, nullptr);
    EXPECT_EQ (learning->param, click.param);
    EXPECT_FALSE (learning->isNote);
    EXPECT_FALSE (learning->toggle);
    EXPECT_EQ (learning->number, 0);
    EXPECT_EQ (learning->channel, 0);
    EXPECT_EQ (learning->minValue, juce::var (false));
    EXPECT_EQ (learning->maxValue, juce::var (true));
    // The flag is set so the panel's next refresh takes in the fresh values.
    EXPECT_TRUE (learning->updated);
    EXPECT_FALSE (learning->finished);
    EXPECT_EQ (rig.panel.learningControl, learning);
    EXPECT_EQ (rig.panel.editedControl, nullptr);
    EXPECT_EQ (rig.panel.group, &rig.processor);
    EXPECT_TRUE (autoSaveBindings().isEmpty());

    EXPECT_EQ (rig.dialog.getContent(), &rig.panel);
    // The dialog is open with the panel as its content as soon as the call returns, but its change
    // message comes only after messages are pumped: the count is 0 before pumping and 1 after.
    EXPECT_EQ (rig.dialog.state, DialogComponent::stateOpen);
    EXPECT_EQ (rig.dialog.contentWidth, 350);
    EXPECT_EQ (rig.dialog.contentHeight, 150);
    EXPECT_TRUE (rig.dialog.okButton->isVisible());
    EXPECT_TRUE (rig.dialog.cancelButton->isVisible());
    EXPECT_FALSE (rig.dialog.dontShowAgainButton->isVisible());
    EXPECT_EQ (rig.dialog.okButton->getButtonText(), "Ok");
    EXPECT_EQ (messages.count, 0);
    EXPECT_TRUE (pumpUntil ([&] { return messages.count == 1; }, 5000));
}

TEST_F (MidiLearnMenu, addTakesTheValuesOfTheButtonsPart)
{
    click.minValue = 0.25;
    click.maxValue = 0.75;

    click.handleMidiLearnMenuResult (1);

    ASSERT_NE (rig.processor.learningMidiControl, nullptr);
    EXPECT_EQ (rig.processor.learningMidiControl->minValue, juce::var (0.25));
    EXPECT_EQ (rig.processor.learningMidiControl->maxValue, juce::var (0.75));
}

TEST_F (MidiLearnMenu, editLearnsAnEqualCopyWithTheOriginalAsTheEditedBinding)
{
    rig.addBinding (rig.processor, FixtureProcessor::autoSaveIndex, false, 7, 0);
    auto& note = rig.addBinding (rig.processor, FixtureProcessor::autoSaveIndex, true, 60, 3, true);

    // Id 4 edits the second autoSave binding, the note.
    click.handleMidiLearnMenuResult (4);

    auto* learning = rig.processor.learningMidiControl;
    ASSERT_NE (learning, nullptr);
    // The learning binding is a separate object that is field-equal to the note. The original
    // stays in the list, with two bindings, until OK replaces it.
    EXPECT_NE (learning, &note);
    EXPECT_TRUE (sameBinding (*learning, note));
    EXPECT_EQ (rig.panel.editedControl, &note);
    EXPECT_EQ (rig.dialog.getContent(), &rig.panel);
    EXPECT_EQ (autoSaveBindings().size(), 2);
}

TEST_F (MidiLearnMenu, dismissalOrAChoiceWithoutItsBindingDoesNothing)
{
    rig.addBinding (rig.processor, FixtureProcessor::autoSaveIndex, false, 7, 0);
    ChangeCounter messages (rig.dialog);

    // Ids 0 and -1 are dismissals, 4 and 5 name a second binding that does not exist, and 100 is
    // out of range. None of them learns, deletes or opens the dialog.
    for (const int result : { 0, -1, 4, 5, 100 })
    {
        SCOPED_TRACE (result);
        click.handleMidiLearnMenuResult (result);

        EXPECT_EQ (rig.processor.learningMidiControl, nullptr);
        EXPECT_EQ (autoSaveBindings().size(), 1);
        EXPECT_TRUE (rig.processor.midiControlsToDelete.empty());
        EXPECT_EQ (rig.dialog.getContent(), nullptr);
    }

    // Pumping shows that no asynchronous dialog message was queued either.
    pumpMessages (20);
    EXPECT_EQ (messages.count, 0);
}

TEST_F (MidiLearnMenu, aPartMissingAnyPointerOrAProcessorIsNotBound)
{
    ClickGroup detached; // belongs to no processor

    struct Case
    {
        const char* what;
        std::function<void (MidiLearnClick&)> spoil;
    };

    const Case cases[] {
        { "no parameter", [] (auto& c) { c.param.reset(); } },
        { "no group", [] (auto& c) { c.group = nullptr; } },
        { "no dialog", [] (auto& c) { c.dialog = nullptr; } },
        { "no panel", [] (auto& c) { c.midiControlComponent = nullptr; } },
        { "a group without a processor", [&] (auto& c) { c.group = &detached; } },
    };

    EXPECT_TRUE (click.isMidiLearnBound());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case spoils a copy, so the fixture's click stays bound for the next case.
        MidiLearnClick spoilt = click;
        c.spoil (spoilt);

        EXPECT_FALSE (spoilt.isMidiLearnBound());
        spoilt.handleMidiLearnMenuResult (1);
        EXPECT_EQ (rig.processor.learningMidiControl, nullptr);
        EXPECT_EQ (rig.dialog.getContent(), nullptr);
    }
}

TEST (MidiLearnMenuGroup, aBindingOfAChildsParameterIsFiledInTheChildAndSurvivesAStateRoundTrip)
{
    MidiLearnRig rig;
    MidiLearnClick click;
    auto& clickGroup = rig.processor.click;
    // The button's parameter belongs to the click child group, while the group passed in is the
    // root processor.
    rig.bind (click, clickGroup.getParam (ClickGroup::muteIndex), rig.processor); // the root, as the editor passes it

    click.handleMidiLearnMenuResult (1);
    rig.dialog.showDialog (350, 150, true, true, false, true); // as shown
    // Controller 9 on channel 5 is learnt, and OK then files it.
    rig.block ({ Msg::controllerEvent (5, 9, 1) });
    clickNow (*rig.dialog.okButton);

    // The binding is filed in the child group that owns the parameter, not in the root processor.
    ASSERT_EQ (clickGroup.midiControls.size(), 1);
    EXPECT_TRUE (rig.processor.midiControls.isEmpty());
    EXPECT_EQ (clickGroup.midiControls[0]->number, 9);
    EXPECT_EQ (clickGroup.midiControls[0]->channel, 5);
    // The menu finds the binding in the child: three items, for Add, Edit and Delete.
    EXPECT_EQ (itemsOf (click.buildMidiLearnMenu()).size(), 3u);

    juce::MemoryBlock state;
    rig.processor.getStateInformation (state);
    FixtureProcessor restored;
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    ASSERT_EQ (restored.click.midiControls.size(), 1);
    // After the round trip, the restored binding points at the restored child's own mute
    // parameter.
    EXPECT_EQ (restored.click.midiControls[0]->param, restored.click.getParam (ClickGroup::muteIndex));
    EXPECT_EQ (restored.click.midiControls[0]->number, 9);
    EXPECT_EQ (restored.click.midiControls[0]->channel, 5);
    EXPECT_FALSE (restored.click.midiControls[0]->isNote);
}

//==============================================================================
namespace
{
    /** A window holding one bound and one unbound button of each kind, bound to autoSave. */
    struct ButtonWindow : juce::Component
    {
        explicit ButtonWindow (MidiLearnRig& rig)
        {
            // Each button counts its own clicks; only the two "bound" buttons are bound, and the
            // rest are compared against each other.
            for (auto* b : std::initializer_list<juce::Button*> { &boundText, &boundToggle, &plainText, &plainToggle, &juceText, &juceToggle })
            {
                addAndMakeVisible (b);
                b->onClick = [this, b] { ++clicks[b]; };
            }

            const auto param = rig.processor.getParam (FixtureProcessor::autoSaveIndex);
            rig.bind (boundText, param, rig.processor);
            rig.bind (boundToggle, param, rig.processor);
            // Making text buttons toggle on click lets getToggleState show whether a press got
            // through.
            boundText.setClickingTogglesState (true);
            plainText.setClickingTogglesState (true);
            juceText.setClickingTogglesState (true);

            int y = 10;
            // std::exchange returns the old y and advances it by 40, stacking the buttons at 10,
            // 50, 90 and so on.
            for (auto* b : getChildren())
                b->setBounds (10, std::exchange (y, y + 40), 120, 30);

            setSize (300, 300);
            // A real desktop window gives the buttons a peer, so PeerEvents go through the same
            // mouse handling a user's clicks would.
            addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            setVisible (true);
        }

        ParamTextButton boundText { "bound text" };
        ParamToggleButton boundToggle { "bound toggle" };
        ParamTextButton plainText { "plain text" };
        ParamToggleButton plainToggle { "plain toggle" };
        juce::TextButton juceText { "juce text" };
        juce::ToggleButton juceToggle { "juce toggle" };
        std::map<juce::Button*, int> clicks;
    };

}

TEST (MidiLearnMenuRealUi, aRightClickOnABoundButtonOpensTheMenuAndOtherClicksPress)
{
    MidiLearnRig rig;
    ButtonWindow window (rig);
    using B = PeerEvents::Button;

    struct Case
    {
        const char* what;
        juce::Button& button;
        B mouse;
        juce::ModifierKeys keys;
        bool opensMenu, clicks;
    };

    // A right click on a bound button opens the menu without pressing the button, while left and
    // ctrl+left clicks press it and open no menu.
    const Case cases[] {
        { "bound text, right", window.boundText, B::right, {}, true, false },
        { "bound toggle, right", window.boundToggle, B::right, {}, true, false },
        { "bound text, left", window.boundText, B::left, {}, false, true },
        { "bound toggle, left", window.boundToggle, B::left, {}, false, true },
        { "bound text, ctrl+left", window.boundText, B::left, juce::ModifierKeys::ctrlModifier, false, true },
        { "bound toggle, ctrl+left", window.boundToggle, B::left, juce::ModifierKeys::ctrlModifier, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        window.clicks.clear();
        // The state is read before the click because the checks compare against it: it should flip
        // when the button is pressed and stay the same when only the menu opens.
        const bool stateBefore = c.button.getToggleState();

        PeerEvents::click (c.button, c.mouse, c.keys);

        EXPECT_EQ (menuIsOpen(), c.opensMenu);
        closeMenus();
        EXPECT_EQ (window.clicks[&c.button], c.clicks ? 1 : 0);
        EXPECT_EQ (c.button.getToggleState(), c.clicks ? ! stateBefore : stateBefore);
    }

    // Unbound buttons act as the plain JUCE buttons do, whatever the mouse button.
    struct Pair
    {
        juce::Button& ours;
        juce::Button& juces;
    };

    // Each unbound button is clicked with both mouse buttons beside its plain JUCE twin, and the
    // counts and toggle states must match.
    for (const auto& pair : { Pair { window.plainText, window.juceText }, Pair { window.plainToggle, window.juceToggle } })
        for (const auto mouse : { B::left, B::right })
        {
            window.clicks.clear();
            PeerEvents::click (pair.ours, mouse);
            EXPECT_FALSE (menuIsOpen());
            closeMenus();
            PeerEvents::click (pair.juces, mouse);
            closeMenus();

            EXPECT_EQ (window.clicks[&pair.ours], window.clicks[&pair.juces]);
            EXPECT_EQ (pair.ours.getToggleState(), pair.juces.getToggleState());
        }

    // None of the clicks above started learning.
    EXPECT_EQ (rig.processor.learningMidiControl, nullptr);
}

TEST (MidiLearnMenuRealUi, addChosenInTheMenuOpensThePanel)
{
    MidiLearnRig rig;
    ButtonWindow window (rig);

    PeerEvents::click (window.boundText, PeerEvents::Button::right);
    ASSERT_TRUE (menuIsOpen());
    // Item 1 is Add, and choosing it through the real menu reaches handleMidiLearnMenuResult
    // asynchronously.
    chooseMenuItem (window, 1);

    // The panel appears only after messages are pumped, so the check polls for up to five seconds.
    EXPECT_TRUE (pumpUntil ([&] { return rig.dialog.getContent() == &rig.panel; }, 5000));
    ASSERT_NE (rig.processor.learningMidiControl, nullptr);
    EXPECT_EQ (rig.processor.learningMidiControl->param, window.boundText.param);
}

TEST (MidiLearnMenuRealUi, aChoiceAfterAStateLoadReplacedTheBindingsDoesNothing)
{
    MidiLearnRig rig;
    ButtonWindow window (rig);
    rig.addBinding (rig.processor, FixtureProcessor::autoSaveIndex, false, 7, 0);

    // A state with another binding of the same parameter.
    juce::MemoryBlock state;
    {
        FixtureProcessor other;
        other.addMidiControl (new MidiControl (other.getParam (FixtureProcessor::autoSaveIndex), false, true, true, false, 61, 0));
        other.getStateInformation (state);
    }

    PeerEvents::click (window.boundText, PeerEvents::Button::right);
    ASSERT_TRUE (menuIsOpen());
    // The load happens while the menu is up, so the menu's items still describe the control-7
    // binding it replaces.
    rig.processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    chooseMenuItem (window, 3); // "Delete MidiLearn Channel:0 Control:7", gone meanwhile

    // Pumping delivers the stale choice. The loaded note-61 binding must survive it, and no
    // learning starts.
    pumpMessages (50);
    ASSERT_EQ (rig.processor.midiControls.size(), 1);
    EXPECT_EQ (rig.processor.midiControls[0]->number, 61);
    EXPECT_EQ (rig.processor.learningMidiControl, nullptr);
}

TEST (MidiLearnMenuLifetime, aDismissalArrivingAfterTheProcessorIsGoneReadsNothingOfIt)
{
    // A host closes the editor and removes the plug-in while a menu is up; JUCE dismisses the
    // menu at its next mouse event, and the dismissal must not read the freed processor
    // (AddressSanitizer reports it).
    MidiLearnClick click;
    {
        // The rig and its processor are destroyed at the end of this block, while the click
        // outlives them.
        MidiLearnRig rig;
        rig.bind (click, rig.processor.getParam (FixtureProcessor::autoSaveIndex), rig.processor);
        ASSERT_TRUE (click.isMidiLearnBound());
    }

    // Result 0 is the dismissal that arrives after the processor is gone, and handling it must
    // read nothing of the processor.
    click.handleMidiLearnMenuResult (0);
}
