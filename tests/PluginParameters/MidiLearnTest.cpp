// MIDI learn: bindings drive their parameters from notes and controllers, consume the messages
// they match, and a binding being learnt takes its kind, number and channel from what arrives.

#include "FixtureProcessor.h"
#include "TestSupport.h"

using namespace PluginParameters;
using namespace tessaroon::test;

namespace
{
    using Msg = juce::MidiMessage;

    // Each test gets a fresh fixture processor, and block calls processMidiControls directly
    // without taking the callback lock.
    struct MidiLearn : ::testing::Test
    {
        FixtureProcessor processor;

        // Creates the binding for parameter index of group and passes it to the group's
        // addMidiControl, as MidiLearnRig::addBinding does.
        MidiControl& bind (ParamGroup& group, int index, bool isNote, int number, int channel, bool toggle = false)
        {
            auto* control = new MidiControl (group.getParam (index), false, true, isNote, toggle, number, channel);
            group.addMidiControl (control);
            return *control;
        }

        /** Runs one block with these messages at positions 0, 1, 2 …; returns what passes on. */
        std::vector<std::pair<int, Msg>> block (std::initializer_list<Msg> messages)
        {
            juce::MidiBuffer midi;
            int position = 0;
            for (const auto& m : messages)
                midi.addEvent (m, position++);

            processor.processMidiControls (midi);

            std::vector<std::pair<int, Msg>> passed;
            // Sample positions are kept so a test can check that passing messages stay at their
            // places.
            for (const auto event : midi)
                passed.emplace_back (event.samplePosition, event.getMessage());
            return passed;
        }

        // Counts recorded hook calls for the trigger switch with the user-interface source, which
        // is how often the switch fired.
        int triggers() const
        {
            return static_cast<int> (std::count (processor.calls.begin(), processor.calls.end(),
                                                 HookCall { FixtureProcessor::triggerIndex, ChangeSource::userInterface }));
        }
    };
}

TEST_F (MidiLearn, channelZeroMeansEveryChannel)
{
    // Both bindings use controller 7: channel 0 on the root, channel 5 on the click group.
    bind (processor, FixtureProcessor::autoSaveIndex, false, 7, 0);
    bind (processor.click, ClickGroup::muteIndex, false, 7, 5);

    block ({ Msg::controllerEvent (3, 7, 100) });
    EXPECT_TRUE (processor.autoSave);
    EXPECT_FALSE (processor.click.mute) << "a channel-5 binding ignores channel 3";
    EXPECT_EQ (block ({ Msg::controllerEvent (5, 8, 100) }).size(), 1u) << "an unbound controller passes through";

    // Cleared so the log check below sees only this block's changes.
    processor.log.clear();
    block ({ Msg::controllerEvent (5, 7, 0) });
    EXPECT_FALSE (processor.autoSave);
    EXPECT_FALSE (processor.click.mute);

    // Cleared so the size check below counts only this block's hook calls.
    processor.calls.clear();
    block ({ Msg::controllerEvent (5, 7, 90) });
    EXPECT_TRUE (processor.autoSave && processor.click.mute) << "both bindings act on channel 5";
    // The click group reports its own change, then the root reports that child 0 changed.
    EXPECT_EQ (processor.log, (std::vector<std::string> { "Click.changed", "Tessaroon.childChanged:0" }));
    EXPECT_EQ (processor.calls.size(), 1u) << "the channel-0 binding ran first, on the root";
}

TEST_F (MidiLearn, noteBindingHoldsABooleanWhileTheKeyIsDown)
{
    bind (processor, FixtureProcessor::autoSaveIndex, true, 60, 0);

    // A note-on sets the boolean and also flags it as changed for the UI.
    block ({ Msg::noteOn (1, 60, 0.8f) });
    EXPECT_TRUE (processor.autoSave);
    EXPECT_TRUE (processor.getParam (FixtureProcessor::autoSaveIndex)->changedForUi);

    block ({ Msg::noteOff (1, 60) });
    EXPECT_FALSE (processor.autoSave);

    // Press and velocity-0 note-on arrive in one block; the later event leaves the key released.
    block ({ Msg::noteOn (1, 60, 0.8f), Msg::noteOn (1, 60, 0.0f) });
    EXPECT_FALSE (processor.autoSave) << "a note-on with velocity 0 is a release";
}

TEST_F (MidiLearn, toggleBindingsFlipOnPressesOnly)
{
    // Toggle bindings: note 60 drives autoSave, controller 20 drives mute.
    bind (processor, FixtureProcessor::autoSaveIndex, true, 60, 0, true);
    bind (processor.click, ClickGroup::muteIndex, false, 20, 0, true);

    std::vector<bool> afterNotes;
    for (const auto& m : { Msg::noteOn (1, 60, 0.5f), Msg::noteOff (1, 60), Msg::noteOn (1, 60, 0.5f), Msg::noteOff (1, 60) })
    {
        block ({ m });
        afterNotes.push_back (processor.autoSave);
    }
    // First press flips on, release leaves it, second press flips off, second release leaves it.
    EXPECT_EQ (afterNotes, (std::vector<bool> { true, true, false, false }));

    std::vector<bool> afterControllers;
    for (int value : { 127, 100, 0, 127 })
    {
        block ({ Msg::controllerEvent (2, 20, value) });
        afterControllers.push_back (processor.click.mute);
    }
    // Trace: 127 flips mute on, 100 is no new press, 0 is a release and leaves it, 127 again flips
    // it off.
    EXPECT_EQ (afterControllers, (std::vector<bool> { true, true, true, false }));
}

TEST_F (MidiLearn, controllerBindingOnABooleanIsOffOnlyAtZero)
{
    bind (processor, FixtureProcessor::autoSaveIndex, false, 1, 0);

    // Any non-zero controller value sets the boolean; only 0 clears it.
    for (const auto& [value, expected] : { std::pair { 1, true }, std::pair { 0, false }, std::pair { 127, true }, std::pair { 64, true } })
    {
        block ({ Msg::controllerEvent (1, 1, value) });
        EXPECT_EQ (processor.autoSave, expected) << "controller value " << value;
    }
}

TEST_F (MidiLearn, matchedMessagesAreConsumedAndOthersPassAtTheirPositions)
{
    bind (processor, FixtureProcessor::autoSaveIndex, true, 60, 0, true);

    // A multi-byte SysEx payload checks that longer messages pass through intact.
    const juce::uint8 sysexData[] = { 0x7d, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    const auto passed = block ({ Msg::noteOff (1, 60),              // matched (ignored by the toggle): consumed
                                 Msg::pitchWheel (1, 9000),
                                 Msg::noteOn (1, 61, 0.5f),
                                 Msg::createSysExMessage (sysexData, sizeof (sysexData)),
                                 Msg::controllerEvent (1, 60, 10) }); // a controller, not the note: passes

    // The consumed note-off at position 0 leaves the other four at their original positions 1 to
    // 4.
    ASSERT_EQ (passed.size(), 4u);
    EXPECT_EQ (passed[0].first, 1);
    EXPECT_TRUE (passed[0].second.isPitchWheel());
    EXPECT_EQ (passed[1].first, 2);
    EXPECT_EQ (passed[1].second.getNoteNumber(), 61);
    EXPECT_EQ (passed[2].first, 3);
    EXPECT_TRUE (passed[2].second.isSysEx());
    EXPECT_EQ (passed[2].second.getSysExDataSize(), static_cast<int> (sizeof (sysexData)));
    EXPECT_EQ (passed[3].first, 4);
    EXPECT_TRUE (passed[3].second.isController());
    // The toggle ignores a release, so the consumed note-off did not change autoSave.
    EXPECT_FALSE (processor.autoSave);
}

TEST_F (MidiLearn, aBoundSwitchFiresOncePerPressAndOncePerRisingController)
{
    // The trigger switch is bound both to note 36 and to controller 64.
    bind (processor, FixtureProcessor::triggerIndex, true, 36, 0);
    bind (processor, FixtureProcessor::triggerIndex, false, 64, 0);

    block ({ Msg::noteOn (1, 36, 0.9f) });
    block ({ Msg::noteOff (1, 36) });
    EXPECT_EQ (triggers(), 1) << "the release does not fire the switch again";

    // Trace: 64 is a rise from 0 and fires, 100 and 127 stay high, 30 falls, 70 rises again and
    // fires; with the note press that is three.
    for (int value : { 0, 64, 100, 127, 30, 70, 80 })
        block ({ Msg::controllerEvent (1, 64, value) });
    EXPECT_EQ (triggers(), 3) << "a turned knob fires on each rise through 64 only";

    // Pumps until the switch reads false again, passing 2000 as pumpUntil's limit, so the test
    // ends only after the switch has reset.
    pumpUntil ([&] { return ! static_cast<bool> (processor.getParam (FixtureProcessor::triggerIndex)->getValueAsVar()); }, 2000);
}

TEST_F (MidiLearn, aRemovedBindingIsDeletedAtTheStartOfTheNextBlock)
{
    auto& control = bind (processor, FixtureProcessor::autoSaveIndex, false, 7, 0);
    processor.removeMidiControl (&control);
    EXPECT_EQ (processor.midiLookup[1][0][7].size(), 1u) << "still in the lookup until the audio thread runs";

    // This block removes the queued binding before matching, so the controller passes through and
    // autoSave stays false.
    const auto passed = block ({ Msg::controllerEvent (1, 7, 127) });
    EXPECT_TRUE (processor.midiLookup[1][0][7].empty());
    EXPECT_TRUE (processor.midiControlsToDelete.empty());
    EXPECT_EQ (passed.size(), 1u);
    EXPECT_FALSE (processor.autoSave);
}

TEST_F (MidiLearn, learningTakesKindNumberAndChannelWhileNoBindingActs)
{
    bind (processor, FixtureProcessor::autoSaveIndex, false, 7, 0);

    // A MidiControl built from the parameter alone is the binding being learnt; finished is set
    // first to show that installing clears it.
    auto* learning = new MidiControl (processor.getParam (FixtureProcessor::autoSaveIndex));
    learning->finished = true;
    processor.setLearningMidiControl (learning);
    EXPECT_FALSE (learning->finished) << "installing clears the finished flag";

    // After this block the binding holds the note-on, the later of the two messages.
    auto passed = block ({ Msg::controllerEvent (1, 7, 127), Msg::noteOn (9, 48, 0.5f) });
    EXPECT_EQ (passed.size(), 2u) << "MIDI passes unchanged while learning";
    EXPECT_FALSE (processor.autoSave) << "no binding acts while learning";
    EXPECT_TRUE (learning->updated);
    EXPECT_TRUE (learning->isNote);
    EXPECT_EQ (learning->number, 48);
    EXPECT_EQ (learning->channel, 9);
    // Learnt from a note on this boolean the binding becomes a toggle; learnt from a controller
    // below, it does not.
    EXPECT_TRUE (learning->toggle);

    block ({ Msg::controllerEvent (3, 11, 5) });
    EXPECT_FALSE (learning->isNote);
    EXPECT_EQ (learning->number, 11);
    EXPECT_EQ (learning->channel, 3);
    EXPECT_FALSE (learning->toggle);

    // Setting finished ends learning at the next block, which clears learningMidiControl.
    learning->finished = true;
    passed = block ({ Msg::controllerEvent (1, 7, 127) });
    EXPECT_EQ (processor.learningMidiControl, nullptr);
    EXPECT_EQ (passed.size(), 1u) << "the block that ends learning passes its MIDI unchanged";
    EXPECT_FALSE (processor.autoSave);

    block ({ Msg::controllerEvent (1, 7, 127) });
    EXPECT_TRUE (processor.autoSave) << "bindings act again from the next block";
}

TEST_F (MidiLearn, aSwitchLearntFromANoteIsNotAToggle)
{
    // Unlike the boolean above, a note learnt for the trigger switch leaves toggle false.
    auto* learning = new MidiControl (processor.getParam (FixtureProcessor::triggerIndex));
    processor.setLearningMidiControl (learning);
    block ({ Msg::noteOn (2, 40, 0.5f) });
    EXPECT_TRUE (learning->isNote);
    EXPECT_FALSE (learning->toggle);
    // Passing nullptr ends learning without waiting for a block.
    processor.setLearningMidiControl (nullptr);
    EXPECT_EQ (processor.learningMidiControl, nullptr);
}
