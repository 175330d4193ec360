#pragma once

#include "Param.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace PluginParameters
{

class DialogComponent;
class MidiControl;
class MidiControlComponent;
class ParamGroup;

/**
    What a button bound to a parameter needs for MIDI learn: a pop-up click on it opens a menu to
    add, edit or delete the parameter's bindings. A button holds one of these and asks it, on
    each press, whether the press opens the menu instead of clicking.

    [message] Every member.
*/
class MidiLearnClick
{
public:
    std::shared_ptr<Param> param;
    ParamGroup* group = nullptr;
    DialogComponent* dialog = nullptr;
    MidiControlComponent* midiControlComponent = nullptr;
    juce::var minValue { false }, maxValue { true };

    /** Whether parameter, group, dialog and panel are all set and the group has a processor. */
    bool isMidiLearnBound() const noexcept;

    /** Whether this press opens the menu: bound, and a pop-up click. */
    bool opensMidiLearnMenu (const juce::MouseEvent& e) const;

    /** Shows the menu at the mouse, asynchronously; the result goes to handleMidiLearnMenuResult. */
    void showMidiLearnMenu (juce::Component& target);

    /** How a binding reads in the menu, e.g. "Channel:0 Control:7". */
    static juce::String getControlDescription (const MidiControl& control);

    /** The menu: "Add MidiLearn", then an edit and a delete item per binding of the parameter. */
    juce::PopupMenu buildMidiLearnMenu() const;

    /** Runs the menu item chosen (0: none). */
    void handleMidiLearnMenuResult (int result);
};

} // namespace PluginParameters
