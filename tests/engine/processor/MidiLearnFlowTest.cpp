// The processor's dialog block: the looks it hands out, MIDI learn from a right click on a bound
// button through a note played into processBlock to the binding acting, and teardown with the
// panel still attached.

#include "DialogTestSupport.h"

#include "engine/processor/MyPluginProcessor.h"

#include <ParamButtons.h>
#include <PeerEvents.h>
#include <TestSupport.h>

using namespace tessaroon;
using namespace tessaroon::test;
using Msg = juce::MidiMessage;

namespace
{
    /** Runs one block of the processor with these messages, under the callback lock as a host
        does; returns the MIDI that passes on. */
    std::vector<Msg> runBlock (MyPluginProcessor& processor, std::initializer_list<Msg> messages)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        int position = 0;

        for (const auto& m : messages)
            midi.addEvent (m, position++);

        {
            const juce::ScopedLock sl (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
        }

        std::vector<Msg> passed;

        for (const auto event : midi)
            passed.push_back (event.getMessage());

        return passed;
    }

    std::vector<int> noteNumbers (const std::vector<Msg>& messages)
    {
        std::vector<int> numbers;

        for (const auto& m : messages)
            numbers.push_back (m.getNoteNumber());

        return numbers;
    }

    /** The editor's tick as far as the panel goes: refreshes it while it is shown. */
    struct PanelTicker : juce::Timer
    {
        explicit PanelTicker (PluginParameters::MidiControlComponent& p) : panel (p) { startTimer (50); }
        ~PanelTicker() override { stopTimer(); }

        void timerCallback() override
        {
            ++ticks;

            if (! panel.closed)
                panel.refresh();
        }

        PluginParameters::MidiControlComponent& panel;
        int ticks = 0;
    };

    MyPluginProcessor& prepared (MyPluginProcessor& processor)
    {
        processor.setPlayHead (nullptr);
        processor.prepareToPlay (48000.0, 256);
        return processor;
    }
}

TEST (ProcessorDialog, theMinimalLookGoesOnOkCancelAndTheMenuAndThePanelGetsThePluginLook)
{
    MyPluginProcessor processor (true);
    // The dialog builds its buttons once an editor takes it as a child.
    juce::Component editor;
    editor.addChildComponent (processor.dialog);

    EXPECT_EQ (&processor.dialog.okButton->getLookAndFeel(), &processor.minimalFeel);
    EXPECT_EQ (&processor.dialog.cancelButton->getLookAndFeel(), &processor.minimalFeel);
    EXPECT_EQ (processor.dialog.menuLookAndFeel, &processor.minimalFeel);
    EXPECT_EQ (&processor.midiControlComponent.getLookAndFeel(), &processor.lookAndFeel);

    // The dialog itself, its toggle and the message keep the look of whatever shows them.
    EXPECT_EQ (&processor.dialog.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_EQ (&processor.dialog.dontShowAgainButton->getLookAndFeel(), &processor.dialog.toggleLookAndFeel);
    EXPECT_EQ (&processor.dialogText.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_TRUE (processor.settingsComponent.closed);
}

TEST (ProcessorDialog, aNoteLearntFromTheMenuActsFromTheSecondBlockAfterOk)
{
    MyPluginProcessor processor (true);
    prepared (processor);
    ASSERT_FALSE (processor.playMute);

    DialogHostWindow window (processor.dialog);
    PluginParameters::ParamTextButton button ("playMute");
    button.param = processor.getParam (MyPluginProcessor::playMuteIndex);
    button.group = &processor;
    button.dialog = &processor.dialog;
    button.midiControlComponent = &processor.midiControlComponent;
    window.addAndMakeVisible (button);
    button.setBounds (10, 10, 100, 30);
    processor.dialog.midiLearnWidth = 350;
    processor.dialog.midiLearnHeight = 150;

    PeerEvents::click (button, PeerEvents::Button::right);
    ASSERT_TRUE (menuIsOpen());
    chooseMenuItem (window, 1); // "Add MidiLearn"
    ASSERT_TRUE (pumpUntil ([&] { return window.showsDialog(); }, 5000));
    ASSERT_NE (processor.learningMidiControl, nullptr);

    // 1. While learning, the note passes and nothing acts.
    EXPECT_EQ (noteNumbers (runBlock (processor, { Msg::noteOn (2, 60, 1.0f) })), std::vector<int> ({ 60 }));
    EXPECT_FALSE (processor.playMute);

    // 2. The editor's tick shows what was learnt.
    auto& panel = processor.midiControlComponent;
    PanelTicker ticker (panel);
    const auto shows = [&] {
        return panel.noteButton->getButtonText() == "Note" && panel.numberComboBox->getText() == "C3"
            && panel.channelComboBox->getText() == "2" && panel.toggleButton->getToggleState();
    };
    ASSERT_TRUE (pumpUntil (shows, 10000));
    EXPECT_LE (ticker.ticks, 2);

    // 3. OK, through the window.
    PeerEvents::click (*processor.dialog.okButton);
    EXPECT_TRUE (pumpUntil ([&] { return ! window.showsDialog(); }, 5000));
    EXPECT_TRUE (panel.closed);
    ASSERT_EQ (processor.midiControls.size(), 1);

    // 4. The next block deletes the learning binding; the note still passes, nothing acts.
    EXPECT_EQ (noteNumbers (runBlock (processor, { Msg::noteOn (2, 60, 1.0f) })), std::vector<int> ({ 60 }));
    EXPECT_EQ (processor.learningMidiControl, nullptr);
    EXPECT_FALSE (processor.playMute);

    // 5. From the block after, the note flips the parameter and is taken out; others pass.
    EXPECT_EQ (noteNumbers (runBlock (processor, { Msg::noteOn (2, 60, 1.0f), Msg::noteOn (2, 61, 1.0f) })),
               std::vector<int> ({ 61 }));
    EXPECT_TRUE (processor.playMute);
    EXPECT_TRUE (processor.getParam (MyPluginProcessor::playMuteIndex)->changedForUi);
}

TEST (ProcessorDialog, aProcessorDestroyedWhileThePanelLearnsLeavesNothingBehind)
{
    // Run under the address sanitizer: no member may touch another that is already gone.
    for (const bool shown : { true, false })
    {
        SCOPED_TRACE (shown ? "panel shown" : "panel set, dialog closed");
        auto processor = std::make_unique<MyPluginProcessor> (true);
        PluginParameters::MidiLearnClick click;
        click.param = processor->getParam (MyPluginProcessor::playMuteIndex);
        click.group = processor.get();
        click.dialog = &processor->dialog;
        click.midiControlComponent = &processor->midiControlComponent;

        click.handleMidiLearnMenuResult (1);

        if (! shown)
            processor->dialog.closeDialog();

        pumpMessages (20);
        processor.reset();
    }
}
