// The MIDI-learn panel: its widgets and layout, what it shows of a binding being learnt from
// MIDI, hand corrections, OK and Cancel, the ends of learning other than its buttons, and a
// host-like audio thread learning while the message thread edits.

#include "MidiLearnRig.h"

#include <DialogComponentText.h>
#include <TestSupport.h>

#include <optional>

#include <thread>

using namespace PluginParameters;
using namespace tessaroon::test;

namespace
{
    using Msg = juce::MidiMessage;
    using Texts = std::vector<juce::String>;

    /** The rig with a button part that starts learning through the menu's choices. */
    struct PanelRig : MidiLearnRig
    {
        /** Adds (or edits, when edited is given) a binding of the parameter, and shows the panel. */
        void learn (int paramIndex, MidiControl* edited = nullptr)
        {
            bind (click, processor.getParam (paramIndex), processor);
            // An index of -1 marks adding rather than editing, and it only feeds the menu id on
            // the next line.
            const int bindingIndex = edited != nullptr ? processor.midiControls.indexOf (edited) : -1;
            // Menu ids run Add = 1, then an Edit/Delete pair for each binding of the parameter, so
            // editing the binding at position 0 uses id 2 and the one at position 1 uses id 4. The
            // position is taken from processor.midiControls, which matches the menu's order when
            // the processor holds only this parameter's bindings, as it does in every test here.
            click.handleMidiLearnMenuResult (edited != nullptr ? 2 * bindingIndex + 2 : 1);
        }

        // This is the processor's learning slot, which stays null while no binding is being learnt
        // and until a block has cleared it after learning ends.
        MidiControl* learning() const { return processor.learningMidiControl; }

        // The click is the button part whose menu choices start learning, and learn() binds it
        // again on each call.
        MidiLearnClick click;
        // This is a second dialog content, used to replace the panel so that learning ends by a
        // route other than OK or Cancel.
        DialogComponentText message;
    };

    // Each test gets a fresh rig, so no binding, learning slot or dialog state carries over
    // between tests.
    struct Panel : ::testing::Test
    {
        PanelRig rig;
    };

    void select (juce::ComboBox& comboBox, int id)
    {
        // A synchronous notification runs the panel's comboBoxChanged before the call returns, so
        // the very next check already sees the binding changed.
        comboBox.setSelectedId (id, juce::sendNotificationSync);
    }
}

// This checks the panel's state before any learning: it is closed, not learning, has the Note
// button ticked, has an empty number list and has no bound buttons.
TEST_F (Panel, isBuiltWithItsWidgetsTextsAndChannelList)
{
    auto& panel = rig.panel;

    EXPECT_EQ (panel.messageLabel->getText(), "Listening from your MIDI input...");
    EXPECT_EQ (panel.messageLabel->findColour (juce::Label::textColourId).getARGB(), 0xffebebebu);
    EXPECT_EQ (panel.channelLabel->getText(), "Channel");
    EXPECT_EQ (panel.toggleButton->getButtonText(), "Toggle");
    EXPECT_EQ (panel.noteButton->getButtonText(), "Note");
    EXPECT_TRUE (panel.noteButton->getToggleState());
    EXPECT_EQ (panel.numberComboBox->getNumItems(), 0);
    EXPECT_FALSE (panel.learning);
    EXPECT_TRUE (panel.closed);
    EXPECT_FALSE (panel.toggleButton->isMidiLearnBound());
    EXPECT_FALSE (panel.noteButton->isMidiLearnBound());

    // The channel list holds "All" with id 1, then channels 1 to 16 with id channel + 1. Later
    // tests show that id 1 stores channel 0 and id 17 stores channel 16.
    ASSERT_EQ (panel.channelComboBox->getNumItems(), 17);
    EXPECT_EQ (panel.channelComboBox->getItemText (0), "All");
    EXPECT_EQ (panel.channelComboBox->getItemId (0), 1);

    for (int channel = 1; channel <= 16; ++channel)
    {
        EXPECT_EQ (panel.channelComboBox->getItemText (channel), juce::String (channel));
        EXPECT_EQ (panel.channelComboBox->getItemId (channel), channel + 1);
    }
}

TEST_F (Panel, laysOutItsWidgetsInProportion)
{
    using R = juce::Rectangle<int>;
    auto& panel = rig.panel;
    // At this size the expected bounds below follow the panel's proportional layout; changing the
    // size moves every rectangle.
    panel.setSize (351, 150);

    const std::pair<juce::Component*, R> expected[] {
        { panel.messageLabel.get(), { 45, 11, 261, 24 } },   { panel.channelComboBox.get(), { 174, 42, 81, 24 } },
        { panel.numberComboBox.get(), { 174, 76, 81, 24 } }, { panel.channelLabel.get(), { 76, 42, 78, 24 } },
        { panel.noteButton.get(), { 76, 76, 80, 24 } },      { panel.toggleButton.get(), { 76, 111, 83, 24 } },
    };

    for (const auto& [widget, bounds] : expected)
        EXPECT_EQ (widget->getBounds(), bounds) << widget->getName();

    // The snapshot is saved for inspection, and the pixel at (2, 2) checks that the panel paints
    // its own dark background.
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::ARGB);
    saveSnapshot (image, "midi-learn-panel");
    EXPECT_EQ (argbAt (image, 2, 2), 0xff0a0a0au);
}

TEST_F (Panel, showsTheFreshBindingBeforeAnyMidi)
{
    // Add creates a fresh binding that is not a note, with number 0 and channel 0, which is why
    // the panel shows "Control", "0" and "All".
    rig.learn (FixtureProcessor::autoSaveIndex);
    EXPECT_TRUE (rig.panel.learning); // shown by the dialog

    // Add leaves updated set (see the menu tests), and it reads false after this refresh, so
    // refresh takes in the binding's values and clears the flag.
    rig.panel.refresh();

    EXPECT_EQ (rig.panelTexts(), Texts ({ "Control", "0", "All" }));
    EXPECT_FALSE (rig.panel.toggleButton->getToggleState());
    EXPECT_TRUE (rig.panel.toggleButton->isVisible());
    EXPECT_FALSE (rig.learning()->updated);
}

// A bool parameter shows the toggle and ticks it once a note is learnt, while the trigger
// parameter, a switch, hides the toggle and leaves it unticked.
TEST_F (Panel, showsANotePlayedOnAChannelAndHidesTheToggleOfASwitch)
{
    struct Case
    {
        const char* what;
        int paramIndex;
        bool toggleShown, toggleTicked;
    };

    for (const auto& c : { Case { "bool", FixtureProcessor::autoSaveIndex, true, true },
                           Case { "switch", FixtureProcessor::triggerIndex, false, false } })
    {
        SCOPED_TRACE (c.what);
        rig.learn (c.paramIndex);
        rig.panel.refresh();

        // While a binding is learning, the note is passed through unconsumed and drives nothing,
        // so autoSave stays false.
        EXPECT_EQ (rig.block ({ Msg::noteOn (2, 60, 1.0f) }).size(), 1u); // passes, drives nothing
        rig.panel.refresh();

        // Note 60 on channel 2 shows as "C3" with number id 61 and channel id 3; both ids are the
        // value plus one.
        EXPECT_EQ (rig.panelTexts(), Texts ({ "Note", "C3", "2" }));
        EXPECT_EQ (rig.panel.numberComboBox->getSelectedId(), 61);
        EXPECT_EQ (rig.panel.channelComboBox->getSelectedId(), 3);
        EXPECT_EQ (rig.panel.toggleButton->isVisible(), c.toggleShown);
        EXPECT_EQ (rig.panel.toggleButton->getToggleState(), c.toggleTicked);
        EXPECT_FALSE (rig.processor.autoSave);

        // Cancel ends this learning, so the next case's learn() starts afresh on the same rig.
        clickNow (*rig.dialog.cancelButton);
    }
}

TEST_F (Panel, namesNotesFromCMinus2ToG8)
{
    rig.learn (FixtureProcessor::autoSaveIndex);
    // Note 0 on channel 1 turns the binding into a note, so the number list is filled with note
    // names rather than plain numbers.
    rig.block ({ Msg::noteOn (1, 0, 1.0f) });
    rig.panel.refresh();

    // Ids are number + 1, and the octave is number / 12 - 2: id 61 is note 60, and 60 / 12 - 2
    // gives C3. Id 128 is note 127, where 127 / 12 - 2 = 8 and 127 % 12 = 7 give G8.
    const std::pair<int, const char*> names[] { { 1, "C-2" }, { 13, "C-1" }, { 61, "C3" }, { 62, "C#3" }, { 72, "B3" }, { 128, "G8" } };

    // The list holds 128 items, one for each MIDI number from 0 to 127.
    ASSERT_EQ (rig.panel.numberComboBox->getNumItems(), 128);

    for (const auto& [id, name] : names)
        EXPECT_EQ (rig.panel.numberComboBox->getItemText (rig.panel.numberComboBox->indexOfItemId (id)), name);
}

TEST_F (Panel, handCorrectionsReachTheLearningBinding)
{
    rig.learn (FixtureProcessor::autoSaveIndex);
    rig.block ({ Msg::noteOn (2, 60, 1.0f) });
    rig.panel.refresh();

    // Note to Control keeps the position: note "C3" becomes number "60".
    clickNow (*rig.panel.noteButton);
    // Switching from Note to Control keeps the number: the note shown as "C3" becomes control
    // number 60.
    EXPECT_EQ (rig.panelTexts(), Texts ({ "Control", "60", "2" }));
    EXPECT_FALSE (rig.learning()->isNote);
    EXPECT_EQ (rig.learning()->number, 60);

    struct Case
    {
        const char* what;
        std::function<void()> act;
        std::function<int()> read;
        int expected;
    };

    // The cases run in order on one binding, each building on the last. Channel id 1 stores 0
    // (All), id 17 stores 16, and number id 128 stores 127. The toggle click unticks the toggle
    // that the learnt note ticked.
    const Case cases[] {
        { "All", [&] { select (*rig.panel.channelComboBox, 1); }, [&] { return int (rig.learning()->channel); }, 0 },
        { "16", [&] { select (*rig.panel.channelComboBox, 17); }, [&] { return int (rig.learning()->channel); }, 16 },
        { "number 127", [&] { select (*rig.panel.numberComboBox, 128); }, [&] { return int (rig.learning()->number); }, 127 },
        { "toggle off", [&] { clickNow (*rig.panel.toggleButton); }, [&] { return int (rig.learning()->toggle); }, 0 },
        { "back to Note", [&] { clickNow (*rig.panel.noteButton); }, [&] { return int (rig.learning()->isNote); }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.act();
        EXPECT_EQ (c.read(), c.expected);
    }

    // After the cases the binding is a note numbered 127 on channel 16, so the panel shows G8 and
    // 16.
    EXPECT_EQ (rig.panelTexts(), Texts ({ "Note", "G8", "16" }));

    // A list emptied (selected id 0) stores nothing.
    rig.panel.numberComboBox->clear (juce::dontSendNotification);
    rig.panel.comboBoxChanged (rig.panel.numberComboBox.get());
    EXPECT_EQ (rig.learning()->number, 127);
}

// Each of the four add/edit × OK/Cancel cases builds its own rig, so one case cannot leave
// bindings behind for the next.
TEST (PanelEnd, okFilesACopyAndCancelDiscardsTheBinding)
{
    struct Case
    {
        const char* what;
        bool editing, ok;
    };

    for (const auto& c : { Case { "add, OK", false, true }, Case { "add, Cancel", false, false },
                           Case { "edit, OK", true, true }, Case { "edit, Cancel", true, false } })
    {
        SCOPED_TRACE (c.what);
        PanelRig rig;
        // The original, control 7 on channel 0, is the only binding, so learn() edits it with menu
        // id 2.
        auto* original = c.editing ? &rig.addBinding (rig.processor, FixtureProcessor::autoSaveIndex, false, 7, 0) : nullptr;
        rig.learn (FixtureProcessor::autoSaveIndex, original);
        auto* learnt = rig.learning();
        rig.block ({ Msg::noteOn (4, 64, 1.0f) });
        rig.panel.refresh();

        clickNow (*(c.ok ? rig.dialog.okButton : rig.dialog.cancelButton));

        // Either button marks the learnt binding finished and makes the panel let go of it.
        EXPECT_TRUE (learnt->finished);
        EXPECT_EQ (rig.panel.learningControl, nullptr);
        EXPECT_FALSE (rig.panel.learning);

        if (c.ok)
        {
            // OK files a new copy that is neither the learnt binding nor the original, so an edit
            // replaces the original, and the copy starts with updated and finished cleared.
            ASSERT_EQ (rig.processor.midiControls.size(), 1);
            auto* filed = rig.processor.midiControls[0];
            EXPECT_NE (filed, learnt);
            EXPECT_NE (filed, original);
            EXPECT_TRUE (filed->isNote && filed->toggle);
            EXPECT_EQ (filed->number, 64);
            EXPECT_EQ (filed->channel, 4);
            EXPECT_FALSE (filed->updated);
            EXPECT_FALSE (filed->finished);
        }
        else
        {
            // Cancel leaves the bindings as they were: none after an add, and only the original
            // after an edit.
            EXPECT_EQ (rig.processor.midiControls, c.editing ? juce::Array<MidiControl*> ({ original }) : juce::Array<MidiControl*>());
        }

        // The next block deletes the learning binding; from the one after, bindings act.
        EXPECT_EQ (rig.block ({ Msg::noteOn (4, 64, 1.0f) }).size(), 1u);
        // The block above still passed the note and cleared the slot. In this block the filed
        // note-64 binding consumes the note and sets autoSave, while after Cancel the note passes,
        // since the original listens to control 7.
        EXPECT_EQ (rig.processor.learningMidiControl, nullptr);
        EXPECT_EQ (rig.block ({ Msg::noteOn (4, 64, 1.0f) }).empty(), c.ok);
        EXPECT_EQ (rig.processor.autoSave, c.ok);

        // After either, a refresh changes nothing.
        const auto shown = rig.panelTexts();
        // With no binding learning, refresh has nothing to take in, so the texts stay as they
        // were.
        rig.panel.refresh();
        EXPECT_EQ (rig.panelTexts(), shown);
    }
}

TEST (PanelEnd, anyOtherEndOfTheDialogEndsLearningSoBindingsActAgain)
{
    struct Case
    {
        const char* what;
        std::function<void (PanelRig&)> end;
    };

    const Case cases[] {
        { "a message replaces the panel", [] (PanelRig& r) {
              // Putting other content in the dialog removes the panel, which must end learning
              // just as the buttons do.
              r.dialog.setContent (&r.message, "Ok", "Cancel");
              r.dialog.showDialog (200, 50, false, false, false, false); } },
        { "the program closes the dialog", [] (PanelRig& r) { r.dialog.closeDialog(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PanelRig rig;
        // This existing note-60 binding on channel 0 (All) is the one that should act once
        // learning is over.
        rig.addBinding (rig.processor, FixtureProcessor::autoSaveIndex, true, 60, 0);
        rig.learn (FixtureProcessor::autoSaveIndex);
        auto* learnt = rig.learning();

        c.end (rig);

        EXPECT_TRUE (learnt->finished);
        EXPECT_FALSE (rig.panel.learning);
        EXPECT_TRUE (rig.panel.closed);
        // The dialog did not end through OK, so no copy is filed and only the earlier binding
        // remains.
        EXPECT_EQ (rig.processor.midiControls.size(), 1); // nothing filed
        // An empty block is enough to clear the processor's learning slot.
        rig.block ({});
        EXPECT_EQ (rig.processor.learningMidiControl, nullptr);
        // Note 60 on channel 1 is consumed by the channel-0 binding, because channel 0 matches any
        // channel.
        EXPECT_TRUE (rig.block ({ Msg::noteOn (1, 60, 1.0f) }).empty());
        EXPECT_TRUE (rig.processor.autoSave);
    }
}

TEST (PanelEnd, okAfterAStateLoadTookTheEditedBindingAddsTheCopyOnly)
{
    PanelRig rig;
    auto* original = &rig.addBinding (rig.processor, FixtureProcessor::autoSaveIndex, false, 7, 0);
    rig.learn (FixtureProcessor::autoSaveIndex, original);

    juce::MemoryBlock state;
    {
        FixtureProcessor other;
        // The loaded state holds one binding with number 9 on another parameter, so it cannot be
        // confused with the edited control-7 binding.
        other.addMidiControl (new MidiControl (other.getParam (FixtureProcessor::recBarsIndex), 1, 16, false, false, 9, 0));
        other.getStateInformation (state);
    }

    // Loading the state replaces the processor's bindings while the edited original is still being
    // learnt.
    rig.processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    rig.block ({}); // the original goes at this block (the learning binding stays)
    clickNow (*rig.dialog.okButton);

    // The loaded binding comes first and the copy is appended after it. The copy still holds 7
    // because no MIDI reached the learning binding, and nothing waits for deletion, because OK had
    // no original left to remove.
    ASSERT_EQ (rig.processor.midiControls.size(), 2);
    EXPECT_EQ (rig.processor.midiControls[0]->number, 9);
    EXPECT_EQ (rig.processor.midiControls[1]->number, 7);
    EXPECT_TRUE (rig.processor.midiControlsToDelete.empty());
}

TEST (PanelThreads, aHostThreadLearnsWhileTheMessageThreadRefreshesEditsAndPressesOk)
{
    PanelRig rig;
    rig.learn (FixtureProcessor::autoSaveIndex);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // The host thread plays a note-on and a controller in each block, rotating channel and number,
    // and holds the callback lock as a host's audio callback would.
    std::thread host ([&] {
        juce::MidiBuffer midi;
        int note = 0;

        while (! stop)
        {
            midi.clear();
            midi.addEvent (Msg::noteOn (1 + note % 16, note % 128, 1.0f), 0);
            midi.addEvent (Msg::controllerEvent (1 + note % 16, note % 128, 127), 1);
            ++note;

            const juce::ScopedLock sl (rig.processor.getCallbackLock());
            rig.processor.processMidiControls (midi);
            ++blocks;
        }
    });

    // Edits on the message thread while the host learns, then OK; the host goes on afterwards.
    for (int round = 0; round < 200; ++round)
    {
        rig.panel.refresh();
        clickNow (*rig.panel.noteButton);
        rig.panel.channelComboBox->setSelectedId (1 + round % 17, juce::sendNotificationSync);
        clickNow (*rig.panel.toggleButton);
    }

    clickNow (*rig.dialog.okButton);
    const int okAt = blocks;
    // Waiting for ten more blocks shows the host keeps running after OK; the ten-second deadline
    // turns a stalled host into a failed EXPECT_GE instead of a hang.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (blocks < okAt + 10 && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::yield();

    stop = true;
    host.join();

    EXPECT_GE (blocks.load(), okAt + 10);
    // Exactly one binding is filed, and the host's blocks after OK have cleared the learning slot.
    EXPECT_EQ (rig.processor.midiControls.size(), 1);
    EXPECT_EQ (rig.processor.learningMidiControl, nullptr);
}

//==============================================================================
TEST (PanelTranslations, thePanelsAndTheMenusTextsAreTranslatedWhileMappingsAreInstalled)
{
    const juce::String mappings = "\"Listening from your MIDI input...\" = \"Ich hoere zu...\"\n\"Channel\" = \"Kanal\"\n"
                                  "\"Toggle\" = \"Umschalten\"\n\"Note\" = \"Ton\"\n\"Control\" = \"Regler\"\n\"All\" = \"Alle\"\n"
                                  "\"Add MidiLearn\" = \"Lernen\"\n\"Edit MidiLearn\" = \"Aendern\"\n\"Delete MidiLearn\" = \"Loeschen\"\n";

    struct Case
    {
        const char* what;
        std::function<juce::String (PanelRig&)> read;
        const char* english;
        const char* translated;
    };

    const Case cases[] {
        { "message", [] (auto& r) { return r.panel.messageLabel->getText(); }, "Listening from your MIDI input...", "Ich hoere zu..." },
        { "channel", [] (auto& r) { return r.panel.channelLabel->getText(); }, "Channel", "Kanal" },
        { "toggle", [] (auto& r) { return r.panel.toggleButton->getButtonText(); }, "Toggle", "Umschalten" },
        { "note", [] (auto& r) { return r.panel.noteButton->getButtonText(); }, "Note", "Ton" },
        { "control", [] (auto& r) { clickNow (*r.panel.noteButton); return r.panel.noteButton->getButtonText(); }, "Control", "Regler" },
        { "all", [] (auto& r) { return r.panel.channelComboBox->getItemText (0); }, "All", "Alle" },
        { "add", [] (auto& r) { return itemsOf (r.click.buildMidiLearnMenu())[0].second; }, "Add MidiLearn", "Lernen" },
        { "edit", [] (auto& r) { return itemsOf (r.click.buildMidiLearnMenu())[1].second; }, "Edit MidiLearn Channel:0 Control:7", "Aendern Channel:0 Control:7" },
        { "delete", [] (auto& r) { return itemsOf (r.click.buildMidiLearnMenu())[2].second; }, "Delete MidiLearn Channel:0 Control:7", "Loeschen Channel:0 Control:7" },
    };

    // The translated pass runs first, and the optional is destroyed at the end of that iteration,
    // so the English pass shows the mappings apply only while they are installed.
    for (const bool translated : { true, false })
    {
        std::optional<ScopedTranslations> translations;

        if (translated)
            translations.emplace (mappings);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (translated ? " translated" : " in English"));
            // A fresh rig for each case builds its panel and menu under the mappings installed at
            // that moment.
            PanelRig rig;
            rig.bind (rig.click, rig.processor.getParam (FixtureProcessor::autoSaveIndex), rig.processor);
            rig.addBinding (rig.processor, FixtureProcessor::autoSaveIndex, false, 7, 0);
            // In the menu cases only the prefix is translated, and the binding's description
            // "Channel:0 Control:7" stays as it is.
            EXPECT_EQ (c.read (rig), translated ? c.translated : c.english);
        }
    }
}
