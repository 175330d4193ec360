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
    The MIDI-learn part of a button bound to a parameter. A pop-up-menu click on the button opens
    a menu that adds, edits or deletes the parameter's MIDI bindings, learning a new one in the
    processor's MIDI-learn panel shown in its overlay dialog.

    The button's owner fills the four pointers and the two values when it binds the button; until
    all four are set (and the group belongs to a processor) the button behaves as a plain one.
    The bindings go to the group that owns param: group itself or one of its descendants.

    All on the message thread. The menu is asynchronous: its callback keeps copies of the
    pointers, never the button, which may be gone when the menu closes.
*/
class MidiLearnClick
{
public:
    std::shared_ptr<Param> param;
    ParamGroup* group = nullptr;
    DialogComponent* dialog = nullptr;
    MidiControlComponent* midiControlComponent = nullptr;
    /** The values a new binding sends on a note-off and on a note-on. */
    juce::var minValue { false }, maxValue { true };

    /** All four pointers set and the group belongs to a processor. [message] */
    bool isMidiLearnBound() const noexcept;
    /** Whether a mouse event on the button opens the menu: bound, and a pop-up-menu click. [message] */
    bool opensMidiLearnMenu (const juce::MouseEvent& e) const;
    /** Shows the menu at the mouse, next to target, and carries out the choice later. [message] */
    void showMidiLearnMenu (juce::Component& target);
    /** "Channel:<channel> Note:<number>", or "Control:" for a controller. [any] */
    static juce::String getControlDescription (const MidiControl& control);
    /** Item 1 adds; for each binding of param in order, items 2j + 2 edit and 2j + 3 delete it. [message] */
    juce::PopupMenu buildMidiLearnMenu() const;
    /** Carries out a menu choice: 1 learns a new binding, an even id edits and an odd id from 3
        deletes a binding; 0, or an id whose binding no longer exists, does nothing. [message] */
    void handleMidiLearnMenuResult (int result);
};

} // namespace PluginParameters
