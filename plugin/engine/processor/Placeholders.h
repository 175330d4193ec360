#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Stand-ins for classes that later parts of the program build: the overlay dialog and its
    contents and the settings page, which the processor owns. Each has the construction and
    destruction point of the class it stands for; none draws anything yet.
*/
namespace tessaroon::placeholder
{

/** The overlay dialog the editor shows. */
class DialogComponent : public juce::Component
{
};

/** The MIDI-learn panel shown in the dialog. */
class MidiControlComponent : public juce::Component
{
};

/** The dialog's text content (messages, busy text). */
class DialogComponentText : public juce::Component
{
};

/** The settings page. */
class SettingsComponent : public juce::Component
{
};

} // namespace tessaroon::placeholder
