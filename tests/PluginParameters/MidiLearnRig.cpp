/*
 * Wires a fixture processor to a dialog and a MIDI-learn panel so tests can bind clicks, add
 * bindings, run one block of MIDI and read the panel. The constructor sets the dialog's menu look
 * and learn-panel size once. bind then points each click at that shared dialog and panel. block
 * runs processMidiControls under the processor's callback lock.
 */
#include "MidiLearnRig.h"

namespace tessaroon::test
{

using namespace PluginParameters;

MidiLearnRig::MidiLearnRig()
{
    dialog.menuLookAndFeel = &menuLook;
    dialog.midiLearnWidth = 350;
    dialog.midiLearnHeight = 150;
}

void MidiLearnRig::bind (MidiLearnClick& click, const std::shared_ptr<Param>& param, ParamGroup& group)
{
    click.param = param;
    click.group = &group;
    click.dialog = &dialog;
    click.midiControlComponent = &panel;
}

MidiControl& MidiLearnRig::addBinding (ParamGroup& owner, int paramIndex, bool isNote, int number, int channel, bool toggle)
{
    // The raw binding is handed to the owning group through addMidiControl, and the returned
    // reference refers to that same object.
    auto* control = new MidiControl (owner.getParam (paramIndex), false, true, isNote, toggle, number, channel);
    owner.addMidiControl (control);
    return *control;
}

std::vector<juce::MidiMessage> MidiLearnRig::block (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer midi;
    int position = 0;

    // Events take sample positions 0, 1, 2 … in list order.
    for (const auto& m : messages)
        midi.addEvent (m, position++);

    {
        // The lock is held only around processing, as an audio callback would hold it; the buffer
        // is read back after it is released.
        const juce::ScopedLock sl (processor.getCallbackLock());
        processor.processMidiControls (midi);
    }

    std::vector<juce::MidiMessage> passed;

    for (const auto event : midi)
        passed.push_back (event.getMessage());

    return passed;
}

std::vector<juce::String> MidiLearnRig::panelTexts() const
{
    return { panel.noteButton->getButtonText(), panel.numberComboBox->getText(), panel.channelComboBox->getText() };
}

std::vector<std::pair<int, juce::String>> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<std::pair<int, juce::String>> items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.emplace_back (it.getItem().itemID, it.getItem().text);

    return items;
}

} // namespace tessaroon::test
