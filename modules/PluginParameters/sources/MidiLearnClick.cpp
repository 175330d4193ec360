#include "MidiLearnClick.h"

#include "MidiControl.h"
#include "ParamGroup.h"

namespace PluginParameters
{

bool MidiLearnClick::isMidiLearnBound() const noexcept
{
    return param != nullptr && group != nullptr && dialog != nullptr && midiControlComponent != nullptr
           && group->processor != nullptr;
}

bool MidiLearnClick::opensMidiLearnMenu (const juce::MouseEvent& e) const
{
    return isMidiLearnBound() && e.mods.isPopupMenu();
}

void MidiLearnClick::showMidiLearnMenu (juce::Component& target)
{
    buildMidiLearnMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target).withMousePosition(),
                                        [] (int) {});
}

juce::String MidiLearnClick::getControlDescription (const MidiControl& control)
{
    return "Channel:" + juce::String (control.channel) + (control.isNote ? " Note:" : " Control:")
           + juce::String (control.number);
}

juce::PopupMenu MidiLearnClick::buildMidiLearnMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Add MidiLearn");
    return menu;
}

void MidiLearnClick::handleMidiLearnMenuResult (int)
{
}

} // namespace PluginParameters
