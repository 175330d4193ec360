// The processor's side of MIDI learn: the lookup of bindings by kind, channel and number,
// their deletion on the audio thread, learning, and driving parameters from incoming MIDI.

#include "PluginProcessor.h"

#include "MidiControl.h"

namespace PluginParameters
{

namespace
{
    /** Whether an event is a note-on, note-off or controller, read from its bytes so that other
        events (system exclusive among them) are passed on without building a message. */
    bool isNoteOrController (const juce::MidiMessageMetadata& event)
    {
        if (event.numBytes < 3)
            return false;

        const auto status = event.data[0] & 0xf0;
        return status == 0x80 || status == 0x90 || status == 0xb0;
    }

    template <typename Lookup>
    auto& listFor (Lookup& lookup, const MidiControl& control)
    {
        return lookup[control.isNote ? 0 : 1][static_cast<size_t> (control.channel)][static_cast<size_t> (control.number)];
    }
}

void PluginProcessor::registerMidiControl (MidiControl* control)
{
    if (control == nullptr || ! MidiControl::isValidAddress (control->number, control->channel))
        return;

    keepSwitchBacksRunningFor (*control);

    // The audio thread reads the lists inside the block callback, which holds this lock.
    const juce::ScopedLock sl (getCallbackLock());
    listFor (midiLookup, *control).push_back (control);
}

void PluginProcessor::keepSwitchBacksRunningFor (const MidiControl& control)
{
    // Its triggers come on the audio thread, which cannot start the timer.
    if (dynamic_cast<const SwitchParam*> (control.param.get()) != nullptr)
        switchBacks.keepRunning();
}

void PluginProcessor::deleteMidiControl (MidiControl* control)
{
    if (control == nullptr)
        return;

    if (MidiControl::isValidAddress (control->number, control->channel))
    {
        auto& list = listFor (midiLookup, *control);
        list.erase (std::remove (list.begin(), list.end(), control), list.end());
    }

    delete control;
}

void PluginProcessor::queueMidiControlsForDeletion (const juce::Array<MidiControl*>& controls)
{
    const juce::ScopedLock sl (getCallbackLock());
    midiControlsToDelete.insert (midiControlsToDelete.end(), controls.begin(), controls.end());
}

void PluginProcessor::setLearningMidiControl (MidiControl* control)
{
    if (control != nullptr)
    {
        control->finished = false;
        keepSwitchBacksRunningFor (*control);
    }

    // The audio thread feeds the learning binding inside the block callback, under this lock.
    const juce::ScopedLock sl (getCallbackLock());
    delete learningMidiControl;
    learningMidiControl = control;
}

bool PluginProcessor::applyMidiControls (const MidiLookupList& list, const juce::MidiMessage& message)
{
    for (auto* control : list)
        control->apply (message);

    return ! list.empty();
}

void PluginProcessor::processMidiControls (juce::MidiBuffer& midi)
{
    for (auto* control : midiControlsToDelete)
        deleteMidiControl (control);

    midiControlsToDelete.clear(); // keeps its capacity

    if (learningMidiControl != nullptr)
    {
        if (learningMidiControl->finished)
        {
            delete learningMidiControl;
            learningMidiControl = nullptr;
            return;
        }

        for (const auto event : midi)
            if (isNoteOrController (event))
                learningMidiControl->learnFromMessage (event.getMessage());

        return;
    }

    // The incoming events move to the scratch buffer; what no binding consumes goes back.
    midiScratch.clear();
    midiScratch.swapWith (midi);

    for (const auto event : midiScratch)
    {
        if (! isNoteOrController (event))
        {
            midi.addEvent (event.data, event.numBytes, event.samplePosition);
            continue;
        }

        const auto message = event.getMessage();
        const bool note = message.isNoteOnOrOff();
        const auto kind = static_cast<size_t> (note ? 0 : 1);
        const auto number = static_cast<size_t> (note ? message.getNoteNumber() : message.getControllerNumber());
        const auto channel = static_cast<size_t> (message.getChannel());

        const bool anyChannel = applyMidiControls (midiLookup[kind][0][number], message);
        const bool thisChannel = applyMidiControls (midiLookup[kind][channel][number], message);

        if (! (anyChannel || thisChannel))
            midi.addEvent (event.data, event.numBytes, event.samplePosition);
    }
}

} // namespace PluginParameters
